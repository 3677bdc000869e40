// The leaderboard's page in headless Chromium, against a real glowhop-server on 127.0.0.1 with
// the real game as its verifier and the browser build under /play/.
//   node site.js SERVER_BUILD_DIR SHOTS_FOLDER
// SERVER_BUILD_DIR holds glowhop-server, glowhop and its run tree (build-test/ or build/). The
// server gets a data folder of its own; runs are made from the stored replays (a ranked one by
// taking practice's F5 and K out of tests/replays/verify/practice.rpl), and rows are
// put straight into its database to fill the boards' pages. Checks: each tab shows its board in
// order, paged, each player's best or every run; a replay sent through the form ends verified
// and its row appears; a broken one ends with its reason shown and every refusal's message is
// shown; a run's page opens by its address with its figures, download and Watch; names that
// look like markup or hold direction marks stay text and run nothing; no console error or
// failed request but the refusals asked for; the game's page under /play/ sends the last game
// kept in the browser. Screenshots at 390 x 844 and 1280 x 800.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {keepReplayInPage, launchBrowser, waitFor, wait, watch} = require('./browser');

const [buildFolder, shotsFolder] = process.argv.slice(2);
const Source = path.resolve(__dirname, '..', '..');
const Build = path.resolve(buildFolder);
const Verify = path.join(Source, 'tests', 'replays', 'verify');
const failures = [];

function expect(ok, what) {
  console.log(`${ok ? 'ok    ' : 'FAILED'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

const Markup = '<img src=x onerror=f()>';  // 23 characters: a name the server allows
const Reversed = 'Ann\u202Eevil';  // the server refuses it; an old row may hold one

// ----- The server and its runs -----

function startServer(folder, play, log) {
  const args = ['--data', path.join(folder, 'data'), '--port', '0', '--game',
                path.join(Build, 'glowhop'), '--temp', folder, '--site',
                path.join(Source, 'web', 'site'), '--play', play, '--workers', '2',
                '--submit-burst', '100', '--max-pending', '100'];
  const logPath = path.join(folder, log);
  const out = fs.openSync(logPath, 'w');
  const child = childProcess.spawn(path.join(Build, 'glowhop-server'), args,
                                   {stdio: ['ignore', 'ignore', out]});
  fs.closeSync(out);
  return waitFor('the server to listen', () => {
    const found = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(fs.readFileSync(logPath, 'utf8'));
    if (found) return {child, address: found[1], log: logPath};
    if (child.exitCode !== null) throw new Error(`the server did not start:\n${fs.readFileSync(logPath, 'utf8')}`);
    return null;
  }, 60000);
}

function stopServer(server) {
  return new Promise(resolve => {
    if (server.child.exitCode !== null) return resolve(server.child.exitCode);
    server.child.on('exit', code => resolve(code));
    server.child.kill('SIGTERM');
  });
}

async function api(address, method, route, body, headers = {}) {
  const response = await fetch(address + route, {method, body, headers});
  return {status: response.status, body: await response.json()};
}

async function decided(address, id) {
  return waitFor(`run ${id} to be decided`, async () => {
    const run = (await api(address, 'GET', `/api/runs/${id}`)).body;
    return run.status === 'pending' ? null : run;
  }, 300000);
}

async function sendRun(address, name, text) {
  const sent = await api(address, 'POST', `/api/runs?name=${encodeURIComponent(name)}`, text,
                         {'Content-Type': 'text/plain'});
  if (sent.status !== 202) throw new Error(`sending for ${name}: ${sent.status} ${JSON.stringify(sent.body)}`);
  return decided(address, sent.body.id);
}

// practice.rpl's second game comes from the title; without its F5 and K it is no practice, so
// ranked (the game writes the checksums anew).
function rankedReplay(folder, name) {
  const file = path.join(folder, name);
  const text = fs.readFileSync(path.join(Verify, 'practice.rpl'), 'utf8')
                   .split('\n').filter(line => !/ key (F5|K) /.test(line)).join('\n');
  fs.writeFileSync(file, text);
  childProcess.execFileSync(path.join(Source, 'scripts', 'replay-checksums'), [Build, file],
                            {stdio: ['ignore', 'ignore', 'inherit']});
  return file;
}

// Rows put straight into the database: verified, ranked, each its player's best on its board
// unless `best` is false.
function insertRows(database, rows) {
  const quote = text => `'${String(text).replace(/'/g, "''")}'`;
  const statements = ['BEGIN;'];
  for (const r of rows) {
    statements.push(`INSERT OR IGNORE INTO names (name, token_hash, created) VALUES (${quote(r.name)}, 'x', '2026-12-01T10:00:00Z');`);
    statements.push(
        'INSERT INTO runs (name, address, game_version, body, body_hash, submitted, status, verdict, ' +
        'trace, difficulty, score, levels_completed, completed, frames, canvas, ranked, best, canvas_best) ' +
        `VALUES (${quote(r.name)}, '127.0.0.1', '0.1.0', 'glowhop-replay 2', ${quote('h ' + r.trace)}, ` +
        `${quote(r.submitted)}, 'verified', ${quote(JSON.stringify(r.verdict))}, ${quote(r.trace)}, ` +
        `${r.verdict.difficulty}, ${r.verdict.score}, ${r.verdict.levels_completed}, ` +
        `${r.verdict.completed ? 1 : 0}, ${r.verdict.frames}, ${quote(r.verdict.canvas)}, 1, ` +
        `${r.best === false ? 0 : 1}, ${r.best === false ? 0 : 1});`);
  }
  statements.push('COMMIT;');
  childProcess.execFileSync('sqlite3', [database], {input: statements.join('\n')});
}

function fillerRows() {
  const rows = [];
  const row = (name, difficulty, score, n, extra = {}) => rows.push(Object.assign({
    name, trace: `filler-${rows.length}`, submitted: `2026-12-${String(1 + n % 28).padStart(2, '0')}T12:00:00Z`,
    verdict: {ok: true, version: '0.1.0', canvas: n % 2 ? '1600x900' : '1280x960', difficulty, score,
              levels_completed: n % 5, completed: n % 5 === 4, frames: 3600 * (n % 7) + 61 * n,
              continues: 0, practice: false, autoplay: false, from_title: true, games_before: 0},
  }, extra));
  // Easy: twelve above the real runs' score (20) and twelve below, so they fall on page one and
  // the board has two pages.
  for (let i = 0; i < 12; ++i) row(`High ${String(i + 1).padStart(2, '0')}`, 0, 5000 - 300 * i, i);
  for (let i = 0; i < 12; ++i) row(`Low ${String(i + 1).padStart(2, '0')}`, 0, 15 - i, i + 12);
  // An older, lower run of the leader: only among all runs.
  row('High 01', 0, 4000, 3, {best: false});
  // Medium and Hard: a few, one with a direction mark in its name.
  for (let i = 0; i < 4; ++i) row(i === 1 ? Reversed : `Mid ${i + 1}`, 1, 900 - 100 * i, i);
  for (let i = 0; i < 3; ++i) row(`Hard ${i + 1}`, 2, 1200 - 250 * i, i + 2);
  return rows;
}

// ----- Reading the page -----

// The game's time from its frames (60 a second) as m:ss, worked out apart from the page's own.
function clock(frames) {
  const s = Math.floor(frames / 60);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

function boardRows(page) {
  return page.$$eval('#board-rows tr', rows => rows.map(row => {
    const cells = [...row.cells].map(cell => cell.textContent.trim());
    const name = row.querySelector('td.name bdi');
    return {cells, name: name ? name.textContent : null, href: row.querySelector('td.name a').getAttribute('href')};
  }));
}

async function boardDrawn(page) {
  await page.waitForFunction(() => document.getElementById('board-table').getAttribute('aria-busy') === 'false',
                             {timeout: 20000});
}

// The board shown against the API's page for the same choice.
async function compareBoard(page, address, query, what) {
  const expected = (await api(address, 'GET', `/api/leaderboard?${query}`)).body;
  const shown = await boardRows(page);
  const wanted = expected.runs.map(run => ({
    cells: [run.rank.toLocaleString('en-US'), run.name, run.score.toLocaleString('en-US'),
            `${run.levels_completed}${run.completed ? 'finished' : ''}`, clock(run.frames),
            run.canvas.replace('x', ' × '), run.submitted.slice(0, 10)],
    name: run.name,
    href: `/runs/${run.id}`,
  }));
  const scores = expected.runs.map(run => run.score);
  const ordered = scores.every((score, i) => i === 0 || scores[i - 1] >= score);
  expect(expected.runs.length > 0 && ordered && JSON.stringify(shown) === JSON.stringify(wanted),
         `${what}: ${shown.length} rows as the server ranks them` +
             (JSON.stringify(shown) === JSON.stringify(wanted) ? '' :
                  `\n        shown  ${JSON.stringify(shown)}\n        wanted ${JSON.stringify(wanted)}`));
  return expected;
}

// The whole page in a desktop window; what a phone's screen shows.
async function shot(page, name) {
  const phone = page.viewport().width < 600;
  await page.screenshot({path: path.join(shotsFolder, `${name}.png`), fullPage: !phone});
}

// Problems a page reported, but the error answers a check asked for on purpose.
function unexpected(problems, allowed) {
  return problems.filter(problem => !allowed.some(pattern => pattern.test(problem)));
}

async function sendThroughForm(page, file, name, token = '') {
  await page.evaluate(() => {
    document.getElementById('send-result').textContent = '';
  });
  const input = await page.$('#replay-file');
  await input.uploadFile(file);
  // As typed: the page hears of each change.
  for (const [field, value] of [['#player-name', name], ['#player-token', token]]) {
    await page.$eval(field, (element, text) => {
      element.value = text;
      element.dispatchEvent(new Event('input', {bubbles: true}));
    }, value);
  }
  await page.click('#send-button');
  // Ended: the button is back and the result says more than that it is sending or waiting.
  return waitFor(`the form's answer for ${name}`, () => page.evaluate(() => {
    const result = document.getElementById('send-result');
    const done = !document.getElementById('send-button').disabled &&
                 !/Sending|waiting/.test(result.textContent) && result.textContent !== '';
    return done ? {text: result.textContent, kind: result.className} : null;
  }), 300000);
}

// ----- The checks -----

async function checkBoards(page, address, names) {
  await page.goto(`${address}/`, {waitUntil: 'domcontentloaded'});
  await boardDrawn(page);
  await compareBoard(page, address, 'difficulty=0&limit=20&offset=0', 'Easy, page 1');
  const tabs = await page.$$eval('[role="tab"]', tabs => tabs.map(tab => [tab.textContent, tab.getAttribute('aria-selected')]));
  expect(JSON.stringify(tabs) === JSON.stringify([['Easy', 'true'], ['Medium', 'false'], ['Hard', 'false']]),
         `the tabs are Easy, Medium and Hard with Easy chosen (${JSON.stringify(tabs)})`);
  // The markup-like name: text in its cell, no element made of it, nothing run.
  const markup = await page.evaluate(name => {
    const cells = [...document.querySelectorAll('#board-rows td.name')];
    const cell = cells.find(c => c.textContent === name);
    return {found: Boolean(cell), images: document.querySelectorAll('main img').length,
            ran: window.glowhopRan === true};
  }, Markup);
  expect(markup.found && markup.images === 0 && !markup.ran,
         `the name ${Markup} shows as text and makes no element (${JSON.stringify(markup)})`);
  await shot(page, `leaderboard-${names}`);

  await page.click('#next');
  await boardDrawn(page);
  await compareBoard(page, address, 'difficulty=0&limit=20&offset=20', 'Easy, page 2 (Next)');
  expect(new URL(page.url()).search === '?page=2', `the address keeps the page (${page.url()})`);
  await page.click('#previous');
  await boardDrawn(page);
  await page.click('#all-runs');
  await boardDrawn(page);
  const all = await compareBoard(page, address, 'difficulty=0&limit=20&offset=0&all=1', 'Easy, all runs');
  const leader = (await boardRows(page)).filter(row => row.name === 'High 01').length;
  const players = (await api(address, 'GET', '/api/leaderboard?difficulty=0')).body.total;
  expect(leader === 2 && all.total === players + 1,
         `all runs shows both of High 01's runs (${leader}; ${all.total} runs of ${players} players)`);
  await page.click('#all-runs');
  await boardDrawn(page);

  // Medium by a click, Hard by the arrow key, as a tab list does.
  await page.click('#tab-1');
  await boardDrawn(page);
  await compareBoard(page, address, 'difficulty=1&limit=20&offset=0', 'Medium');
  const reversed = await page.evaluate(name => {
    const bdi = [...document.querySelectorAll('#board-rows td.name bdi')].find(b => b.textContent === name);
    return bdi ? {text: bdi.textContent, children: bdi.children.length} : null;
  }, Reversed);
  expect(reversed && reversed.children === 0,
         'a name holding U+202E shows as its text, in an isolating <bdi>');
  await page.focus('#tab-1');
  await page.keyboard.press('ArrowRight');
  await boardDrawn(page);
  const hard = await page.evaluate(() => ({
    selected: document.querySelector('[role="tab"][aria-selected="true"]').id,
    focused: document.activeElement.id,
    panel: document.getElementById('board').getAttribute('aria-labelledby'),
  }));
  expect(hard.selected === 'tab-2' && hard.focused === 'tab-2' && hard.panel === 'tab-2',
         `the right arrow moves to Hard and chooses it (${JSON.stringify(hard)})`);
  await compareBoard(page, address, 'difficulty=2&limit=20&offset=0', 'Hard');
  await page.click('#tab-0');
  await boardDrawn(page);
}

async function checkForm(page, address, files, sizeName) {
  await page.goto(`${address}/#send`, {waitUntil: 'domcontentloaded'});
  await boardDrawn(page);
  const command = await page.$eval('#submit-command', element => element.textContent);
  expect(command === `glowhop --submit FILE --server ${address} --name NAME`,
         `the page gives the --submit command for this server (${command})`);
  const where = await page.$eval('.where', element => element.textContent.replace(/\s+/g, ' '));
  expect(where.includes('~/.local/share/glowhop/Files/284/replays/') &&
             where.includes('run/Files/284/replays/') && where.includes('/saves/Files/284/replays/'),
         'the page says where the desktop game and the browser build keep replays');

  // A ranked run: pending, then verified with its rank; its row appears on the board.
  const verified = await sendThroughForm(page, files.ranked, 'Form Sender');
  const run = await waitFor('the sent run on the board', () => page.evaluate(() => {
    const link = [...document.querySelectorAll('#board-rows td.name a')].find(a => a.textContent === 'Form Sender');
    return link ? link.getAttribute('href') : null;
  }), 10000).catch(() => null);
  const id = run ? Number(run.slice(6)) : 0;
  const answer = id ? (await api(address, 'GET', `/api/runs/${id}`)).body : {};
  expect(verified.kind.includes('verified') && answer.status === 'verified' &&
             verified.text === `Run ${id} verified: score ${answer.verdict.score} on Easy, ` +
                 `${answer.verdict.levels_completed} levels completed, rank ${answer.rank}.`,
         `a replay sent through the form ends verified with its rank, and its row appears (${verified.text})`);
  const kept = await page.evaluate(() => ({name: localStorage.getItem('glowhop.name'),
                                           tokens: JSON.parse(localStorage.getItem('glowhop.tokens') || '{}')}));
  const shownToken = await page.$eval('#new-token-text', element => element.value);
  expect(kept.name === 'Form Sender' && /^[0-9a-f]{64}$/.test(kept.tokens['Form Sender'] || '') &&
             shownToken === kept.tokens['Form Sender'],
         'the name and its new token are kept in the browser\'s storage, and the token shown once');
  await shot(page, `send-verified-${sizeName}`);

  // A head that reads with a body that is no game: accepted, then rejected with its reason. The
  // kept token goes with it (the name is taken now).
  const broken = await sendThroughForm(page, files.broken, 'Form Sender');
  const brokenId = Number((/Run (\d+)/.exec(broken.text) || [])[1]);
  const brokenRun = brokenId ? (await api(address, 'GET', `/api/runs/${brokenId}`)).body : {};
  expect(broken.kind.includes('rejected') && brokenRun.status === 'rejected' &&
             broken.text === `Run ${brokenId} rejected: ${brokenRun.reason}`,
         `a broken replay ends rejected with its reason shown (${broken.text})`);
  await shot(page, `send-rejected-${sizeName}`);

  // Refusals at the door: each message as the server gives it.
  const refusals = [
    {file: files.ranked, name: 'Form Sender', status: 409, text: /^Not sent: the same run is already on the board \(run \d+\)\. See that run\.$/},
    {file: files.garbage, name: 'Form Sender', status: 422, text: /^Not sent: not a replay/},
    {file: files.ranked, name: Reversed, status: 400, text: /^Not sent: the name holds the control or format character U\+202E\.$/},
    {file: path.join(Verify, 'canvas_1600x900.rpl'), name: 'Level Runner', status: 403, text: /^Not sent: the name is taken: send its token \(Authorization: Bearer\)\. If the name is yours, paste its token in the token field\.$/},
  ];
  for (const refusal of refusals) {
    const said = await sendThroughForm(page, refusal.file, refusal.name);
    expect(refusal.text.test(said.text) && said.kind.includes('rejected'),
           `a ${refusal.status} refusal shows the server's message (${said.text})`);
  }
  await shot(page, `send-refused-${sizeName}`);
  return {verified: id, broken: brokenId};
}

async function checkRunPage(page, address, id, sizeName, watching) {
  const run = (await api(address, 'GET', `/api/runs/${id}`)).body;
  await page.goto(`${address}/runs/${id}`, {waitUntil: 'domcontentloaded'});
  await page.waitForFunction(() => document.querySelectorAll('#run-figures dd').length > 2 &&
                                       document.getElementById('watch-note').textContent !== '',
                             {timeout: 20000});
  const shown = await page.evaluate(() => {
    const figures = {};
    const terms = document.querySelectorAll('#run-figures dt');
    for (const term of terms) figures[term.textContent] = term.nextElementSibling.textContent;
    const download = document.getElementById('run-download');
    const watch = document.getElementById('run-watch');
    return {title: document.getElementById('run-title').textContent, figures,
            status: document.getElementById('run-status').textContent,
            download: {href: download.getAttribute('href'), name: download.getAttribute('download'), hidden: download.hidden},
            watch: {href: watch.getAttribute('href'), hidden: watch.hidden},
            note: document.getElementById('watch-note').textContent,
            images: document.querySelectorAll('main img').length, ran: window.glowhopRan === true};
  });
  const v = run.verdict || {};
  const figuresRight = run.status === 'verified' ?
      shown.figures.Name === run.name && shown.figures.Score === v.score.toLocaleString('en-US') &&
          shown.figures.Time === `${clock(v.frames)} (${v.frames.toLocaleString('en-US')} frames)` &&
          shown.figures.Difficulty === ['Easy', 'Medium', 'Hard'][v.difficulty] &&
          (run.rank ? shown.figures.Rank.startsWith(`${run.rank} on `) : shown.figures.Rank.startsWith('none: ')) :
      shown.status.includes(run.reason);
  expect(shown.title === `Run ${id}` && figuresRight && shown.images === 0 && !shown.ran,
         `the run page /runs/${id} shows ${run.status === 'verified' ? 'the verdict\'s figures and rank' : 'the reason'}` +
             ` (${JSON.stringify(shown.figures)})`);
  expect(shown.download.href === `/api/runs/${id}/replay` && shown.download.name === `glowhop-run-${id}.rpl` &&
             !shown.download.hidden,
         `its replay downloads as glowhop-run-${id}.rpl`);
  const watchHref = `/play/glowhop.html?replay=%2Fapi%2Fruns%2F${id}%2Freplay`;
  if (watching) {
    expect(shown.watch.href === watchHref && !shown.watch.hidden && !/scripts\/web-build/.test(shown.note),
           `Watch links to ${shown.watch.href}`);
  } else {
    expect(shown.watch.hidden && /needs the game's browser build.*scripts\/web-build.*server's machine/.test(shown.note),
           `without the browser build Watch is hidden and the page says so (${shown.note})`);
  }
  if (sizeName) await shot(page, `run-${run.status}-${sizeName}`);
}

// The game's page under the server's policy: its inline script runs and its WebAssembly
// compiles (the policy allows exactly that). Served by glowhop-server, it offers to send the last
// game the browser kept: the run is taken, verified and ranked, and the name's token is kept.
async function checkGamePage(browser, address, kept, text) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 800});
  const problems = watch(page);
  await page.goto(`${address}/play/glowhop.html`, {waitUntil: 'domcontentloaded'});
  const ready = await page.waitForSelector('#loading', {hidden: true, timeout: 180000}).then(() => true, () => false);
  expect(ready && problems.length === 0,
         `the game's page loads under the server's policy${problems.length ? ': ' + problems.join('; ') : ''}`);
  const name = 'Browser Player';
  try {
    await keepReplayInPage(page, kept, text);
    await page.waitForSelector('#sendform', {visible: true, timeout: 180000});
    await page.type('#sendname', name);
    await page.click('#sendform button[type="submit"]');
    const said = await waitFor('the send to be answered', () => page.$eval('#sendresult', result => {
      const link = result.querySelector('a');
      return link ? {text: result.textContent, href: link.getAttribute('href')} :
                    /^Not sent/.test(result.textContent) ? {text: result.textContent} : null;
    }), 30000);
    await shot(page, 'game-page-sent-1280x800');
    const id = /^\/runs\/(\d+)$/.exec(said.href || '');
    const run = id ? await decided(address, Number(id[1])) : {};
    const tokens = await page.evaluate(() => JSON.parse(localStorage.getItem('glowhop.tokens') || '{}'));
    expect(id && run.status === 'verified' && run.ranked && run.name === name &&
               typeof tokens[name] === 'string' && tokens[name].length > 0,
           `"Send my last game" on the game's page sends the kept replay: ${said.text} ` +
               `(${run.status}${run.ranked ? ', ranked' : ''}), and the name's token is kept`);
  } catch (error) {
    expect(false, `"Send my last game" on the game's page (${error.message})`);
  }
  expect(problems.length === 0, `no console errors or failed requests on the game's page${
      problems.length ? ':\n        ' + problems.join('\n        ') : ''}`);
  await context.close();
}

function pageSize() {
  let total = 0;
  const folder = path.join(Source, 'web', 'site');
  for (const name of fs.readdirSync(folder)) total += zlib.gzipSync(fs.readFileSync(path.join(folder, name)), {level: 9}).length;
  return total;
}

(async () => {
  const started = Date.now();
  fs.mkdirSync(shotsFolder, {recursive: true});
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'glowhop-site-test-'));
  const cleanups = [() => fs.rmSync(work, {recursive: true, force: true})];
  try {
    const gzipped = pageSize();
    expect(gzipped < 50 * 1024, `the page's own files are ${(gzipped / 1024).toFixed(1)} KB gzipped (under 50 KB)`);
    const api = rankedReplay(work, 'ranked-api.rpl');
    const files = {
      // The test sends one, the form another: the same play with another joystick switch in its
      // head, which plays alike but is another run (its trace differs).
      ranked: path.join(work, 'ranked.rpl'),
      api,
      broken: path.join(work, 'broken.rpl'),
      garbage: path.join(work, 'garbage.rpl'),
      other: path.join(Verify, 'game_over.rpl'),
    };
    const other = fs.readFileSync(api, 'utf8').replace(/^set joysticks 0,/m, 'set joysticks 1,');
    if (other === fs.readFileSync(api, 'utf8')) throw new Error('practice.rpl has no "set joysticks 0,..." line');
    fs.writeFileSync(files.ranked, other);
    const version = /^game (\S+)$/m.exec(fs.readFileSync(files.api, 'utf8'))[1];
    fs.writeFileSync(files.broken, `glowhop-replay 2\ngame ${version}\nset canvas 1280x960\n---\nnot a replay line\n`);
    fs.writeFileSync(files.garbage, 'a picture, not a replay\n');

    let server = await startServer(work, path.join(Source, 'build-web'), 'server.log');
    cleanups.unshift(() => stopServer(server));
    const address = server.address;
    const [markup, medium, hard] = await Promise.all([
      sendRun(address, Markup, fs.readFileSync(files.api, 'utf8')),
      sendRun(address, 'Level Runner', fs.readFileSync(path.join(Verify, 'level.rpl'), 'utf8')),
      sendRun(address, 'Hard Luck', fs.readFileSync(files.other, 'utf8')),
    ]);
    const made = {markup, medium, hard};
    expect(made.markup.status === 'verified' && made.markup.ranked && made.medium.status === 'verified' &&
               !made.medium.ranked && made.hard.status === 'verified',
           `the stored replays verify (ranked ${made.markup.verdict && made.markup.verdict.score} on Easy; ` +
               'level and game over unranked: not from the title)');
    insertRows(path.join(work, 'data', 'glowhop.db'), fillerRows());

    const {browser, close} = await launchBrowser('1280,800');
    cleanups.unshift(close);
    let sent = {};
    const allowed = [
      // The refusals the form is made to meet, logged by the browser as failed loads.
      /^(console: Failed to load resource: the server responded with a status of (400|403|409|422)|(400|403|409|422) http:\/\/127\.0\.0\.1:\d+\/api\/runs\?name=)/,
    ];
    for (const [width, height] of [[1280, 800], [390, 844]]) {
      const sizeName = `${width}x${height}`;
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width, height});
      // Were any name's markup to run, it would call f.
      await page.evaluateOnNewDocument(() => { window.f = () => { window.glowhopRan = true; }; });
      const problems = watch(page);
      page.on('dialog', dialog => { problems.push(`dialog: ${dialog.message()}`); dialog.dismiss(); });
      if (width === 1280) {
        await checkBoards(page, address, sizeName);
        sent = await checkForm(page, address, files, sizeName);
      } else {
        await page.goto(`${address}/`, {waitUntil: 'domcontentloaded'});
        await boardDrawn(page);
        await shot(page, `leaderboard-${sizeName}`);
        const wide = await page.evaluate(() => ({page: document.documentElement.scrollWidth,
                                                 table: document.querySelector('.table-wrap').scrollWidth,
                                                 wrap: document.querySelector('.table-wrap').clientWidth}));
        expect(wide.page <= width && wide.table > wide.wrap,
               `at ${sizeName} the page fits the width and the table scrolls sideways (${JSON.stringify(wide)})`);
        await page.goto(`${address}/#send`, {waitUntil: 'domcontentloaded'});
        await boardDrawn(page);
        await page.$eval('#send', element => element.scrollIntoView());
        await shot(page, `send-form-${sizeName}`);
      }
      await checkRunPage(page, address, made.markup.id, sizeName, true);
      if (width === 1280) {
        await checkRunPage(page, address, made.medium.id, '', true);
        await checkRunPage(page, address, sent.broken, sizeName, true);
      }
      const left = unexpected(problems, allowed);
      expect(left.length === 0, `no console errors or failed requests at ${sizeName}${
          left.length ? ':\n        ' + left.join('\n        ') : ''}`);
      await context.close();
    }
    // Another switch in its head again: a run of its own, kept in the browser as the game keeps it.
    const lastGame = fs.readFileSync(api, 'utf8').replace(/^set joysticks 0,/m, 'set joysticks 2,');
    await checkGamePage(browser, address, `2026-01-02_03-04-05_easy_${made.markup.verdict.score}.rpl`,
                        lastGame);

    // Without the browser build: the run page says what to do. (The one error answer expected is
    // the page asking for the game's page.)
    expect(await stopServer(server) === 0, 'the server stops cleanly');
    server = await startServer(work, path.join(work, 'no-build'), 'server-no-build.log');
    const page = await browser.newPage();
    const problems = watch(page);
    await checkRunPage(page, server.address, made.markup.id, '', false);
    const left = unexpected(problems, [/\/play\/glowhop\.html$/, /^console: Failed to load resource: the server responded with a status of 404/]);
    expect(left.length === 0 && problems.length === 2, `only the game's page is missing (${problems.join('; ')})`);
    await page.close();
  } catch (error) {
    expect(false, error.stack || error.message);
  } finally {
    for (const cleanup of cleanups) await cleanup();
  }
  console.log(`      the leaderboard page's checks took ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
  process.exit(failures.length ? 1 : 0);
})();
