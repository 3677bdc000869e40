// Plays the browser build in headless Chromium and checks what a player would see and hear.
//   node check.js SITE_FOLDER SHOTS_FOLDER [check|figures]
// The site (glowhop.html and its files) is served on 127.0.0.1 for the run.
// "check": the page loads without an error, the title shows, a gamepad plugged in is seen, a
// setting saved survives a reload, Return starts a game, Right runs it and the pad's stick runs
// it back, F11 offers a screenshot as a download, the sound is playing, Escape on the title ends
// the game and the page offers a new start; then every stored replay of tests/replays plays back
// in the page with every checksum equal (the browser's arithmetic is the desktop's); then a
// stored replay is watched with video and sound ("?replay="): it plays to its end with every
// checksum equal whatever the watcher presses, pauses, goes faster at 2× and 4×, and fills a
// window of its own shape; a replay elsewhere is refused without a request, a file that is no
// replay fails with its message; the last game kept in the browser is offered as a download.
// "replays": only the replays. "watch": only the watching and the last game's offers.
// "figures": a minute of the game playing itself, then its frame times. Prints one line per
// check; exits 1 when one fails.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {keepReplayInPage, launchBrowser, waitFor, wait, watch} = require('./browser');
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

// Watching a stored replay with video, served from the page's own site (WatchedReplays), and
// the page's offers around it.
const WatchedReplay = path.join(__dirname, '..', '..', 'tests', 'replays', 'verify',
                                'canvas_1600x900.rpl');
const WatchedReplays = {
  '/test-replays/watched.rpl': fs.readFileSync(WatchedReplay, 'utf8'),
  // Not a replay at all (the page sees it), and a replay of a version the game refuses.
  '/test-replays/not-a-replay.rpl': '# a script, not a replay\n10 key Right down\n',
  '/test-replays/version-9.rpl':
      fs.readFileSync(WatchedReplay, 'utf8').replace(/^glowhop-replay 2/, 'glowhop-replay 9'),
};

const watchState = page => page.evaluate(() => window.glowhop && window.glowhop.watch &&
                                         JSON.parse(JSON.stringify(window.glowhop.watch)));

async function clickButton(page, text) {
  const [button] = await page.$$(`xpath/.//button[normalize-space(.)="${text}"]`);
  if (!button) throw new Error(`no button "${text}"`);
  await button.click();
}

// The page's hook that the game tells of each frame's start is wrapped: the test keeps when each
// frame of the watched replay began (in the page's time) and at what speed it played (0: paused).
function noteWatchedFrames(page) {
  return page.evaluate(() => {
    const told = Module.glowhopWatchedFrame;
    window.glowhopWatchedFrames = [];
    Module.glowhopWatchedFrame = (frame, lastFrame) => {
      const watch = window.glowhop.watch;
      window.glowhopWatchedFrames.push([frame, performance.now(),
                                        watch.state === 'playing' ? watch.speed : 0]);
      told(frame, lastFrame);
    };
  });
}

// How many times the recording's own speed the page played the frames of a stretch (those the bar
// played at `speed` between frames `from` and `to`, from the third on: the first may be paced
// before the change), by the recording's clock against the page's. The recording's clock is its
// readings at the frames read at their start (a read within a frame, "920+4", is passed over);
// before the first reading (the loading and the title) a frame lasts 1/60 s. A stretch between
// two frames that took more than a quarter second is a stall of the machine, which the game does
// not make up for by racing afterwards: it is left out of both and its time reported apart.
function playedSpeed(frames, readings, {speed, from, to}) {
  const firstReading = Math.min(...readings.keys());
  const recordedAt = frame => frame < firstReading ?
      readings.get(firstReading) - (firstReading - frame) * 1000 / 60 : readings.get(frame);
  const kept = frames.filter(([frame, , at]) => frame >= from && frame <= to && at === speed &&
                                                recordedAt(frame) !== undefined).slice(2);
  let recorded = 0, real = 0, stalled = 0;
  for (let i = 1; i < kept.length; ++i) {
    const took = kept[i][1] - kept[i - 1][1];
    if (took > 250) {
      stalled += took;
      continue;
    }
    recorded += recordedAt(kept[i][0]) - recordedAt(kept[i - 1][0]);
    real += took;
  }
  return {speed: real > 0 ? recorded / real : 0, frames: kept.length, real, stalled};
}

const speedText = played => `${played.speed.toFixed(2)}× over ${played.frames} frames in ` +
    `${(played.real / 1000).toFixed(2)} s${played.stalled ? ` (${played.stalled.toFixed(0)} ms stalled)` : ''}`;

async function watching(browser, elsewhere) {
  const page = await browser.newPage();
  // A window of the recorded canvas's shape (16:9): the canvas fills it.
  await page.setViewport({width: 1280, height: 720});
  await page.evaluateOnNewDocument(meterAudio);
  await page.evaluateOnNewDocument(fakeGamepad);
  const problems = watch(page);
  const requests = [];
  page.on('request', request => requests.push(request.url()));
  const text = WatchedReplays['/test-replays/watched.rpl'];
  const checks = text.split('\n').filter(line => / check /.test(line)).length;
  const lastFrame = Number(/^(\d+) end/m.exec(text)[1]);
  // The recorded clock: its first reading in each frame that reads it.
  const readings = new Map();
  for (const [, frame, value] of text.matchAll(/^(\d+) clock (\d+)$/mg)) {
    if (!readings.has(Number(frame))) readings.set(Number(frame), Number(value));
  }
  try {
    const start = Date.now();
    await page.goto(`${url}?replay=${encodeURIComponent('/test-replays/watched.rpl')}`,
                    {waitUntil: 'domcontentloaded'});
    await page.waitForSelector('#loading', {hidden: true, timeout: 180000});
    await page.waitForSelector('#cover', {visible: true, timeout: 10000});
    await noteWatchedFrames(page);
    expect((await watchState(page)).state === 'paused', 'a watched replay waits for the watcher');
    await page.click('#cover');
    // The loading and the title at 4× (the loading's engine test draws nothing while watched,
    // or its thousands of sprites a frame would hold the watcher up for half a minute), the
    // start of the run at 1× (measured from frame 60: the first frames make up for the start's delay).
    await clickButton(page, '4×');
    const frameNow = () => page.evaluate(() => window.glowhop.watch.frame);
    await waitFor('the title to pass', async () => await frameNow() > 400, 60000);
    await clickButton(page, '1×');
    const loading = playedSpeed(await page.evaluate(() => window.glowhopWatchedFrames), readings,
                                {speed: 4, from: 60, to: 400});
    expect(loading.speed > 3 && loading.speed < 4.4,
           `the loading and the title play at 4× too (${speedText(loading)})`);
    await waitFor('the game to start', async () => await frameNow() > 470, 60000);
    // What takes the test long is done while the run is paused: the replay is short.
    await clickButton(page, 'Pause');
    await wait(300);
    const pausedAt = await frameNow();
    const first = await shot(page, 'watching');
    const box = await page.$eval('#canvas', canvas => canvas.getBoundingClientRect().toJSON());
    expect(Math.abs(box.width - 1280) < 2 && Math.abs(box.height - 960) < 2,
           `the 1600 x 900 canvas fills the 16:9 window (its 4:3 window ${box.width} x ${box.height})`);
    // The watcher's keys, mouse and pad reach the page, never the run (the key and the stick are
    // held into the play that follows).
    await page.keyboard.down('ArrowLeft');
    await page.mouse.click(640, 360);
    await page.evaluate(() => window.glowhopPad.plug());
    await page.evaluate(() => window.glowhopPad.tilt(1));
    await press(page, 'Escape');
    await wait(500);
    const paused = await watchState(page);
    expect(paused.state === 'paused' && paused.frame === pausedAt &&
               await page.$eval('#watchpause', button => button.textContent) === 'Play',
           `Pause stops the frames at ${pausedAt} (${paused.frame} later), the button says Play`);
    // Each speed for a number of frames that read the clock (every frame of play does, the title
    // does not), few enough that 4× still ends before the replay does.
    const firstReading = Math.min(...readings.keys());
    const stretches = [];
    for (const [button, speed, count] of [['1×', 1, 45], ['2×', 2, 90], ['4×', 4, 150]]) {
      await clickButton(page, button);
      if (speed <= 2) await clickButton(page, 'Play');
      const from = Math.max(await frameNow(), firstReading);
      stretches.push({speed, from, to: from + 2 + count});
      await waitFor(`${count} frames at ${button}`, () => page.evaluate(
          last => window.glowhop.watch.frame >= last || window.glowhop.watch.state === 'ended',
          from + 2 + count), 60000);
      if (speed === 1) {
        await clickButton(page, 'Pause');
        await page.keyboard.up('ArrowLeft');
        await wait(300);
        const later = await shot(page, 'watching-later');
        expect(differingShare(first, later) > 0.02, `the watched run moves on (${
            (100 * differingShare(first, later)).toFixed(1)} % of the screen changed)`);
      }
    }
    const frames = await page.evaluate(() => window.glowhopWatchedFrames);
    const [normal, double, quadruple] = stretches.map(stretch => playedSpeed(frames, readings, stretch));
    // With software WebGL on two shared cores a shown frame costs 15 to 60 ms, most of it in the
    // browser's GPU process: at 4× a stretch this short measures 3.4× to 4.0× (a long one 4.0×),
    // by how many of its frames are shown; the margins below hold there.
    expect(normal.speed > 0.9 && normal.speed < 1.1,
           `1× plays at the recording's speed (${speedText(normal)})`);
    expect(double.speed > 1.6 && double.speed < 2.2 && quadruple.speed > 3 &&
               quadruple.speed < 4.4 && quadruple.speed > 1.4 * double.speed,
           `2× and 4× go faster (2×: ${speedText(double)}; 4×: ${speedText(quadruple)})`);
    const ended = await waitFor('the replay to end', async () => {
      const state = await watchState(page);
      return state.state === 'ended' || state.state === 'failed' ? state : null;
    }, 120000);
    await shot(page, 'watching-ended');
    const said = await page.$eval('#ended', ended => ended.innerText);
    expect(ended.state === 'ended' && ended.allEqual === true && ended.frame === lastFrame &&
               said.includes(`(${checks} of them)`),
           `watched to frame ${ended.frame} of ${lastFrame} in ${((Date.now() - start) / 1000).toFixed(1)} s, ` +
               `all ${checks} checksums equal: "${ended.message}"`);
    const log = await page.evaluate(() => window.glowhop.log.map(entry => entry[1]));
    expect(!log.some(line => /^Joystick 1 connected/.test(line)),
           'the pad plugged in while watching never reached the game');
    const loudest = await page.evaluate(() => window.glowhopLoudest);
    expect(loudest > 0.01, `the watched run is heard (loudest sample ${loudest.toFixed(3)})`);

    // Another site's replay: refused before anything is asked of it.
    for (const address of [`${elsewhere.address}/watched.rpl`, 'http://example.invalid/run.rpl']) {
      await page.goto(`${url}?replay=${encodeURIComponent(address)}`, {waitUntil: 'domcontentloaded'});
      const refused = await waitFor('the refusal', async () => {
        const state = await watchState(page);
        return state && state.state !== 'loading' ? state : null;
      }, 20000);
      const shown = await page.$eval('#message', box => box.hidden ? '' : box.textContent);
      await page.waitForNetworkIdle({idleTime: 300, timeout: 60000});
      const origin = new URL(address).origin;
      expect(refused.state === 'refused' && shown === refused.message && shown.includes(origin) &&
                 !requests.some(asked => asked.startsWith(origin)) && elsewhere.asked.length === 0,
             `a replay at ${origin} is refused without a request: "${shown}"`);
    }
    await shot(page, 'watching-refused');
    // A file that is no replay, and one the game refuses: failed, with the reason.
    for (const [name, reason] of [['not-a-replay.rpl', /not a replay/],
                                  ['version-9.rpl', /version/]]) {
      await page.goto(`${url}?replay=${encodeURIComponent(`/test-replays/${name}`)}`,
                      {waitUntil: 'domcontentloaded'});
      const failed = await waitFor(`${name} to fail`, async () => {
        const state = await watchState(page);
        return state && ['failed', 'ended', 'playing'].includes(state.state) && state.message ?
            state : null;
      }, 180000);
      await page.waitForNetworkIdle({idleTime: 300, timeout: 60000});
      expect(failed.state === 'failed' && reason.test(failed.message),
             `${name} fails with its reason: "${failed.message}"`);
    }
  } catch (error) {
    expect(false, `watching a replay (${error.message})`);
  }
  expect(problems.length === 0, `no console errors or failed requests while watching${
      problems.length ? ':\n        ' + problems.join('\n        ') : ''}`);
  await page.close();
}

// The last game kept in the browser's storage is offered on the start cover as a download;
// sending it is offered only where glowhop-server serves the page (this server is not it).
async function lastGame(browser) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  const problems = watch(page);
  const kept = '2026-01-02_03-04-05_medium_1234.rpl';
  const text = fs.readFileSync(WatchedReplay, 'utf8');
  try {
    await page.goto(url, {waitUntil: 'domcontentloaded'});
    await page.waitForSelector('#loading', {hidden: true, timeout: 180000});
    await keepReplayInPage(page, kept, text);
    await page.waitForSelector('#loading', {hidden: true, timeout: 180000});
    await page.waitForSelector('#lastgame', {visible: true, timeout: 10000});
    const what = await page.$eval('#lastgame', panel => panel.innerText);
    await shot(page, 'last-game');
    const downloads = path.join(shotsFolder, 'last-game');
    fs.mkdirSync(downloads, {recursive: true});
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await clickButton(page, 'Download my last game');
    const file = path.join(downloads, kept);
    await waitFor('the download', () => fs.existsSync(file) && fs.readFileSync(file, 'utf8') === text,
                  15000).catch(() => null);
    expect(fs.existsSync(file) && fs.readFileSync(file, 'utf8') === text &&
               /Medium, 1,234 points/.test(what),
           `the start cover offers the last game kept ("${what.split('\n')[0]}") as a download`);
    expect(await page.$eval('#cover', cover => !cover.hidden) &&
               await page.$eval('#sendform', form => form.hidden),
           'the download leaves the cover up; sending is not offered without glowhop-server');
  } catch (error) {
    expect(false, `the last game's download (${error.message})`);
  }
  expect(problems.length === 0, `no console errors or failed requests around the last game${
      problems.length ? ':\n        ' + problems.join('\n        ') : ''}`);
  await page.close();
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
  const site = await serveFolder(siteFolder, WatchedReplays);
  // Another site, which the watch page must never ask for anything.
  const elsewhereFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'glowhop-elsewhere-'));
  const elsewhere = await serveFolder(elsewhereFolder,
                                      {'/watched.rpl': WatchedReplays['/test-replays/watched.rpl']});
  url = `${site.address}/glowhop.html`;
  const {browser, close} = await launchBrowser('800,600');
  try {
    if (mode !== 'replays' && mode !== 'watch') {
      const page = await browser.newPage();
      await page.setViewport({width: 800, height: 600});
      await page.evaluateOnNewDocument(meterAudio);
      await page.evaluateOnNewDocument(fakeGamepad);
      const problems = watch(page);
      await (mode === 'figures' ? figures : check)(page, problems);
      await page.close();
    }
    if (mode === 'check' || mode === 'watch') {
      await watching(browser, elsewhere);
      await lastGame(browser);
    }
    if (mode === 'check' || mode === 'replays') await replays(browser);
  } catch (error) {
    expect(false, error.message);
  } finally {
    await close();
    site.server.close();
    elsewhere.server.close();
    fs.rmSync(elsewhereFolder, {recursive: true, force: true});
  }
  console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
  process.exit(failures.length ? 1 : 0);
})();
