// Plays the browser build in headless Chromium and checks what a player would see and hear.
//   node check.js SITE_FOLDER SHOTS_FOLDER [check|figures]
// The site (glowhop.html and its files) is served on 127.0.0.1 for the run.
// "check": the page loads without an error, the title shows, a gamepad plugged in is seen, a
// setting saved survives a reload, Return starts a game, Right runs it and the pad's stick runs
// it back, F11 offers a screenshot as a download, the sound is playing, Escape on the title ends
// the game and the page offers a new start; then every stored replay of tests/replays plays back
// in the page with every checksum equal (the browser's arithmetic is the desktop's).
// "replays": only the replays. "figures": a minute of the game playing itself, then its frame
// times. Prints one line per check; exits 1 when one fails.
'use strict';
const fs = require('fs');
const path = require('path');
const {launchBrowser, waitFor, wait, watch} = require('./browser');
const {decode, litShare, differingShare} = require('./png');
const {serveFolder} = require('./serve');

const [siteFolder, shotsFolder, mode = 'check'] = process.argv.slice(2);
let url = '';
const failures = [];

function expect(ok, what) {
  console.log(`${ok ? 'ok    ' : 'FAILED'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// Runs in the page before its own scripts: everything wired to an audio context's output also
// feeds an analyser, and the loudest sample seen is kept.
function meterAudio() {
  const connect = AudioNode.prototype.connect;
  const meters = [];
  window.glowhopLoudest = 0;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      const context = target.context;
      if (!context.glowhopMeter) {
        context.glowhopMeter = context.createAnalyser();
        context.glowhopMeter.fftSize = 2048;
        meters.push(context.glowhopMeter);
      }
      connect.call(this, context.glowhopMeter);
    }
    return connect.call(this, target, ...rest);
  };
  const samples = new Float32Array(2048);
  setInterval(() => {
    for (const meter of meters) {
      meter.getFloatTimeDomainData(samples);
      for (const sample of samples) {
        window.glowhopLoudest = Math.max(window.glowhopLoudest, Math.abs(sample));
      }
    }
  }, 40);
}

// Runs in the page before its own scripts: one gamepad, held by the test, in place of the
// browser's (headless Chromium has none). window.glowhopPad.plug() connects it.
function fakeGamepad() {
  const pad = {
    id: 'Glowhop Test Pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
    axes: [0, 0, 0, 0],
    buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
  };
  let plugged = false;
  navigator.getGamepads = () => [plugged ? pad : null, null, null, null];
  pad.plug = () => {
    plugged = true;
    const event = new Event('gamepadconnected');
    event.gamepad = pad;
    window.dispatchEvent(event);
  };
  pad.tilt = x => {
    pad.axes[0] = x;
    pad.timestamp += 1;
  };
  window.glowhopPad = pad;
}

// When the page heard of a log line first (ms since the page began), or null.
function logTime(page, line) {
  return page.evaluate(text => {
    const found = window.glowhop && window.glowhop.log.find(entry => entry[1] === text);
    return found ? found[0] : null;
  }, line);
}

// The first frame shown after loading finished: the title's first frame.
async function titleShownAt(page) {
  const loaded = await waitFor('the end of loading', () => logTime(page, 'Finished Loading'),
                               180000);
  return waitFor('the title', () => page.evaluate(after => {
    const frames = window.glowhop.frames;
    let first = null;
    for (let i = 0; i < Math.min(frames.count, frames.shownAt.length); ++i) {
      if (frames.shownAt[i] > after && (first === null || frames.shownAt[i] < first)) {
        first = frames.shownAt[i];
      }
    }
    return first;
  }, loaded), 30000);
}

async function shot(page, name) {
  const file = path.join(shotsFolder, `${name}.png`);
  await page.screenshot({path: file});
  return decode(fs.readFileSync(file));
}

function readGameFile(page, file) {
  return page.evaluate(name => {
    try {
      return FS.readFile(name, {encoding: 'utf8'});
    } catch (error) {
      return null;
    }
  }, file);
}

function settingIn(text, name) {
  const found = text && text.match(new RegExp(`^${name} = (\\d+)`, 'm'));
  return found ? Number(found[1]) : null;
}

async function press(page, key, holdMs = 150) {
  await page.keyboard.down(key);
  await wait(holdMs);
  await page.keyboard.up(key);
}

// A point of the game's own 1280 x 960 screen, in the page (the canvas may be letterboxed).
async function screenPoint(page, x, y) {
  const box = await page.$eval('#canvas', canvas => {
    const r = canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  return {x: box.left + x * box.width / 1280, y: box.top + y * box.height / 960};
}

async function openPage(page, address) {
  await page.goto(address, {waitUntil: 'domcontentloaded'});
  await page.waitForSelector('#loading', {hidden: true, timeout: 180000});
  await page.waitForSelector('#cover', {visible: true, timeout: 10000});
  await page.click('#cover');
}

async function check(page, problems) {
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  await wait(300);
  const loading = await shot(page, 'loading');
  await page.waitForSelector('#loading', {hidden: true, timeout: 180000});
  const ready = await page.evaluate(() => performance.now());
  console.log(`      runtime ready ${(ready / 1000).toFixed(1)} s after the page was asked for`);
  await page.waitForSelector('#cover', {visible: true, timeout: 10000});
  await page.click('#cover');
  expect(await page.evaluate(() => document.activeElement.id) === 'canvas',
         'the click on the cover gives the canvas the keyboard');

  const titleAt = await titleShownAt(page);
  await wait(Math.max(0, titleAt + 2500 - await page.evaluate(() => performance.now())));
  const title = await shot(page, 'title');
  expect(litShare(title) > 0.02 && differingShare(title, loading) > 0.05,
         `the title is on screen (${(100 * litShare(title)).toFixed(1)} % lit, ` +
         `${(100 * differingShare(title, loading)).toFixed(1)} % differs from the loading page)`);

  await page.evaluate(() => window.glowhopPad.plug());
  await waitFor('the gamepad', () => page.evaluate(() => window.glowhop.log.find(
                    entry => /^Joystick 1 connected : Glowhop Test Pad/.test(entry[1]))), 5000)
      .then(() => expect(true, 'a gamepad plugged in is seen'),
            error => expect(false, `a gamepad plugged in is seen (${error.message})`));

  // The music slider of the options bar (Tab), set to about 80 (its track starts at x 1000).
  const before = settingIn(await readGameFile(page, '/Files/Setup.ini'), 'Music');
  await press(page, 'Tab');
  await wait(1200);
  const slider = await screenPoint(page, 1078, 198);
  await page.mouse.move(slider.x, slider.y);
  await page.mouse.down();
  await wait(300);
  await page.mouse.up();
  await wait(300);
  await shot(page, 'options');
  await press(page, 'Tab');
  await wait(1200);
  const saved = settingIn(await readGameFile(page, '/Files/Setup.ini'), 'Music');
  expect(saved !== null && Math.abs(saved - 80) <= 3 && saved !== before,
         `the music slider moved from ${before === null ? 'its default' : before} to ${saved} and was saved`);

  const shownBefore = await page.evaluate(() => window.glowhop.frames.count);
  await press(page, 'Enter');
  await waitFor('a level to be built', () => logTime(page, 'Build - 1'), 20000)
      .then(() => expect(true, 'Return starts a game'),
            error => expect(false, `Return starts a game (${error.message})`));
  await wait(4000);
  const standing = await shot(page, 'game');
  await page.keyboard.down('ArrowRight');
  await wait(2500);
  const running = await shot(page, 'running');
  await page.keyboard.up('ArrowRight');
  expect(differingShare(standing, running) > 0.02,
         `holding Right runs the hero on (${(100 * differingShare(standing, running)).toFixed(1)} %` +
         ' of the screen changed)');
  await page.evaluate(() => window.glowhopPad.tilt(-1));
  await wait(2500);
  const back = await shot(page, 'running-back');
  await page.evaluate(() => window.glowhopPad.tilt(0));
  expect(differingShare(running, back) > 0.02,
         `the gamepad's stick runs him back (${(100 * differingShare(running, back)).toFixed(1)} %` +
         ' of the screen changed)');
  // F11 takes a screenshot: the page offers it as a download.
  const downloads = path.join(shotsFolder, 'downloads');
  fs.mkdirSync(downloads, {recursive: true});
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await press(page, 'F11');
  const screenshot = await waitFor('the screenshot download', () => {
    const names = fs.readdirSync(downloads).filter(name => name.endsWith('.png'));
    return names.length ? path.join(downloads, names[0]) : null;
  }, 15000).catch(() => null);
  let picture = null;
  try {
    picture = screenshot && decode(fs.readFileSync(screenshot));
  } catch (error) {
    picture = null;
  }
  expect(picture && picture.width === 800 && picture.height === 600 && litShare(picture) > 0.02,
         `F11 offers the screenshot as a download (${screenshot ? path.basename(screenshot) : 'none'})`);
  const shown = await page.evaluate(() => window.glowhop.frames.count);
  console.log(`      ${shown - shownBefore} frames shown from the start of the game to here`);

  const audio = await page.evaluate(() => ({
    states: window.glowhop.audioContexts.map(context => context.state),
    loudest: window.glowhopLoudest,
  }));
  expect(audio.states.length > 0 && audio.states.every(state => state === 'running') &&
             audio.loudest > 0.01,
         `Web Audio plays (contexts ${JSON.stringify(audio.states)}, loudest sample ` +
             `${audio.loudest.toFixed(3)})`);

  await page.reload({waitUntil: 'domcontentloaded'});
  await page.waitForSelector('#loading', {hidden: true, timeout: 180000});
  const reloaded = settingIn(await readGameFile(page, '/Files/Setup.ini'), 'Music');
  expect(reloaded === saved, `after a reload the game starts with Music = ${reloaded}`);
  await page.click('#cover');
  await titleShownAt(page);
  await wait(2500);
  await press(page, 'Tab');
  await wait(1200);
  await shot(page, 'options-after-reload');
  await press(page, 'Tab');
  await wait(1200);

  // Escape on the title ends the game: the page says so and offers a new start.
  await press(page, 'Escape');
  const ended = await page.waitForSelector('#ended', {visible: true, timeout: 10000})
                    .then(() => true, () => false);
  await shot(page, 'ended');
  expect(ended, 'Escape on the title ends the game and the page offers a new start');

  expect(problems.length === 0, `no console errors or failed requests${
      problems.length ? ':\n        ' + problems.join('\n        ') : ''}`);
}

// Each stored replay played back in a page of its own, as the desktop test plays them: headless,
// drawing nothing, the replay written into the page's files before the game starts.
const ReplayFolder = path.join(__dirname, '..', '..', 'tests', 'replays');

async function replays(browser) {
  const names = fs.readdirSync(ReplayFolder).filter(name => name.endsWith('.rpl')).sort();
  expect(names.length > 0, `stored replays in ${ReplayFolder}`);
  const allStart = Date.now();
  for (const name of names) {
    const text = fs.readFileSync(path.join(ReplayFolder, name), 'utf8');
    const checks = text.split('\n').filter(line => / check /.test(line)).length;
    const file = `/replays/${name}`;
    const page = await browser.newPage();
    const problems = watch(page);
    try {
      await page.evaluateOnNewDocument((args, files) => {
        window.glowhopTestRun = {arguments: args, files};
      }, ['--headless', '--no-video', '--replay', file], {[file]: text});
      const start = Date.now();
      await page.goto(url, {waitUntil: 'domcontentloaded'});
      const status = await waitFor(`the replay ${name} to end`, () => page.evaluate(
          () => window.glowhop && window.glowhop.exitStatus !== undefined ?
              {code: window.glowhop.exitStatus} : null), 180000);
      const said = await page.evaluate(() => window.glowhop.log.map(entry => entry[1])
          .filter(line => /^replay /.test(line)));
      const seconds = ((Date.now() - start) / 1000).toFixed(1);
      const equal = `all ${checks} checksums equal`;
      expect(status.code === 0 && said.some(line => line.endsWith(equal)) &&
                 problems.length === 0,
             `the replay ${name} plays back in the browser with ${equal} (exit ${status.code}, ` +
                 `${seconds} s: ${said.join('; ') || 'nothing said'}` +
                 `${problems.length ? '; ' + problems.join('; ') : ''})`);
    } catch (error) {
      expect(false, `the replay ${name} plays back in the browser (${error.message})`);
    } finally {
      await page.close();
    }
  }
  console.log(`      ${names.length} replays played in ${((Date.now() - allStart) / 1000).toFixed(1)} s`);
}

function spread(values) {
  const sorted = Float64Array.from(values).sort();
  const at = share => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
  return `median ${at(0.5).toFixed(2)} ms, 95th percentile ${at(0.95).toFixed(2)} ms`;
}

async function figures(page, problems) {
  await openPage(page, `${url}?autoplay`);
  const titleAt = await titleShownAt(page);
  const testStart = await logTime(page, 'Starting Engine Test');
  const testEnd = await logTime(page, 'Test Complete');
  console.log(`title shown ${(titleAt / 1000).toFixed(2)} s after load; the engine test took ` +
              `${((testEnd - testStart) / 1000).toFixed(2)} s of it: ` +
              `${((titleAt - (testEnd - testStart)) / 1000).toFixed(2)} s without it`);
  const verdict = await page.evaluate(() => window.glowhop.log.map(entry => entry[1].trim())
      .filter(text => /^(Main sprites|Glowy Sprites|Settings Overwritten)/.test(text)));
  console.log(`engine test: ${verdict.join('; ')}`);
  const line = 'Autoplay : the title starts a game at frame ';
  const started = await waitFor('the autoplayer to start a game', () => page.evaluate(prefix => {
    const found = window.glowhop.log.find(entry => entry[1].startsWith(prefix));
    return found ? found[0] : null;
  }, line), 60000);
  await wait(62000);
  await shot(page, 'autoplay');
  const frames = await page.evaluate(from => {
    const f = window.glowhop.frames, work = [], paced = [];
    for (let i = 0; i < Math.min(f.count, f.shownAt.length); ++i) {
      if (f.shownAt[i] > from + 1000 && f.shownAt[i] <= from + 61000) {
        work.push(f.work[i]);
        paced.push(f.paced[i]);
      }
    }
    return {work, paced};
  }, started);
  console.log(`a minute of autoplay at 800 x 600: ${frames.work.length} frames`);
  console.log(`  work per frame: ${spread(frames.work)}`);
  console.log(`  paced frame:    ${spread(frames.paced)}`);
  expect(problems.length === 0, `no console errors or failed requests${
      problems.length ? ':\n        ' + problems.join('\n        ') : ''}`);
}

(async () => {
  fs.mkdirSync(shotsFolder, {recursive: true});
  const site = await serveFolder(siteFolder);
  url = `${site.address}/glowhop.html`;
  const {browser, close} = await launchBrowser('800,600');
  try {
    if (mode !== 'replays') {
      const page = await browser.newPage();
      await page.setViewport({width: 800, height: 600});
      await page.evaluateOnNewDocument(meterAudio);
      await page.evaluateOnNewDocument(fakeGamepad);
      const problems = watch(page);
      await (mode === 'figures' ? figures : check)(page, problems);
      await page.close();
    }
    if (mode !== 'figures') await replays(browser);
  } catch (error) {
    expect(false, error.message);
  } finally {
    await close();
    site.server.close();
  }
  console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
  process.exit(failures.length ? 1 : 0);
})();
