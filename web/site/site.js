// The leaderboard's page: the board of each difficulty (/), a run's own view (/runs/ID), and the
// form that sends a replay. Whatever the server says (names, reasons, messages) goes into the
// page as text (textContent), never as markup.
'use strict';
(() => {
  const Difficulties = ['Easy', 'Medium', 'Hard'];
  const AddressNames = ['easy', 'medium', 'hard'];
  const PageSize = 20;
  const MaxReplayBytes = 4 * 1024 * 1024;
  const NameKey = 'glowhop.name';
  const TokensKey = 'glowhop.tokens';
  const $ = id => document.getElementById(id);
  const wait = ms => new Promise(resolve => setTimeout(resolve, ms));

  // An element with its text (and class), built without markup.
  function element(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined && text !== null) made.textContent = String(text);
    if (className) made.className = className;
    return made;
  }

  function link(href, text) {
    const made = element('a', text);
    made.href = href;
    return made;
  }

  // A player's name, isolated so that direction marks in it cannot turn the text around it.
  function nameElement(name) {
    return element('bdi', typeof name === 'string' ? name : '?');
  }

  // The game runs at 60 frames a second: its time as m:ss.
  function gameTime(frames) {
    if (typeof frames !== 'number' || !(frames >= 0)) return '?';
    const seconds = Math.floor(frames / 60);
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  }
  // 12,345 (by hand: the first use of the browser's locale data costs a page load dearly).
  const count = n => (typeof n === 'number' && Number.isFinite(n) ?
                          String(Math.trunc(n)).replace(/\B(?=(\d{3})+(?!\d))/g, ',') : '?');
  const canvasText = canvas => (typeof canvas === 'string' ? canvas.replace('x', ' × ') : '?');
  const difficultyName = d => Difficulties[d] || '?';

  function dateElement(stamp) {
    const made = element('time');
    if (typeof stamp === 'string' && /^\d{4}-\d\d-\d\dT/.test(stamp)) {
      made.dateTime = stamp;
      made.textContent = stamp.slice(0, 10);
      made.title = `${stamp.slice(0, 10)} ${stamp.slice(11, 16)} UTC`;
    } else {
      made.textContent = '?';
    }
    return made;
  }

  // GET a JSON answer; an error answer's own message becomes the thrown error's.
  async function getJson(url) {
    let response;
    try {
      response = await fetch(url, {headers: {Accept: 'application/json'}, cache: 'no-store'});
    } catch (error) {
      throw new Error('the server could not be reached');
    }
    const body = await response.json().catch(() => null);
    if (!response.ok) {
      const error = new Error(body && typeof body.error === 'string' ? body.error :
                                                                     `the server answered ${response.status}`);
      error.status = response.status;
      throw error;
    }
    if (!body || typeof body !== 'object') throw new Error('the server\'s answer did not read');
    return body;
  }

  // The browser's storage, shared with the game's page; it may be switched off.
  const storage = {
    get(key) {
      try {
        return localStorage.getItem(key);
      } catch (error) {
        return null;
      }
    },
    set(key, value) {
      try {
        localStorage.setItem(key, value);
      } catch (error) {
        // Not kept: the player pastes the token next time.
      }
    },
    tokens() {
      try {
        const tokens = JSON.parse(this.get(TokensKey) || '{}');
        return tokens && typeof tokens === 'object' && !Array.isArray(tokens) ? tokens : {};
      } catch (error) {
        return {};
      }
    },
    keepToken(name, token) {
      const tokens = this.tokens();
      tokens[name] = token;
      this.set(TokensKey, JSON.stringify(tokens));
    },
  };

  // ----- The board -----

  const board = {difficulty: 0, page: 0, all: false, total: 0, asked: 0, drawnOnce: false};

  function readBoardAddress() {
    const query = new URLSearchParams(location.search);
    const difficulty = AddressNames.indexOf(query.get('difficulty'));
    board.difficulty = difficulty >= 0 ? difficulty : 0;
    const page = Number(query.get('page'));
    board.page = Number.isInteger(page) && page >= 1 && page <= 1e6 ? page - 1 : 0;
    board.all = query.get('all') === '1';
  }

  function writeBoardAddress() {
    const query = new URLSearchParams();
    if (board.difficulty) query.set('difficulty', AddressNames[board.difficulty]);
    if (board.page) query.set('page', String(board.page + 1));
    if (board.all) query.set('all', '1');
    const search = query.toString();
    history.replaceState(null, '', search ? `/?${search}` : '/');
  }

  function showTabs() {
    for (let d = 0; d < Difficulties.length; ++d) {
      const tab = $(`tab-${d}`);
      const selected = d === board.difficulty;
      tab.setAttribute('aria-selected', String(selected));
      tab.tabIndex = selected ? 0 : -1;
    }
    $('board').setAttribute('aria-labelledby', `tab-${board.difficulty}`);
    $('all-runs').checked = board.all;
    $('board-caption').textContent = `${difficultyName(board.difficulty)}: ${
        board.all ? 'every verified, ranked run' : 'each player\'s best run'}`;
  }

  function boardRow(run) {
    const row = element('tr');
    if (run.rank >= 1 && run.rank <= 3) row.className = `top${run.rank}`;
    row.append(element('td', count(run.rank), 'num rank'));
    const name = element('td', null, 'name');
    const toRun = link(`/runs/${Number(run.id)}`);
    toRun.append(nameElement(run.name));
    name.append(toRun);
    row.append(name);
    row.append(element('td', count(run.score), 'num score'));
    const levels = element('td', count(run.levels_completed), 'num');
    if (run.completed === true) levels.append(element('span', 'finished', 'badge'));
    row.append(levels);
    row.append(element('td', gameTime(run.frames), 'num'));
    row.append(element('td', canvasText(run.canvas)));
    const date = element('td');
    date.append(dateElement(run.submitted));
    row.append(date);
    return row;
  }

  function drawBoard(answer) {
    const runs = Array.isArray(answer.runs) ? answer.runs : [];
    board.total = typeof answer.total === 'number' ? answer.total : 0;
    $('board-rows').replaceChildren(...runs.map(boardRow));
    const pages = Math.max(1, Math.ceil(board.total / PageSize));
    const what = board.all ? 'runs' : 'players';
    $('page-info').textContent = board.total ?
        `Page ${board.page + 1} of ${pages} · ${count(board.total)} ${board.total === 1 ? what.slice(0, -1) : what}` :
        '';
    $('previous').disabled = board.page === 0;
    $('next').disabled = (board.page + 1) * PageSize >= board.total;
    $('board-status').textContent = runs.length ? '' :
        board.total ? 'No runs on this page.' :
                      `No runs on ${difficultyName(board.difficulty)} yet: send the first!`;
    $('board-table').setAttribute('aria-busy', 'false');
    if (!board.drawnOnce) {
      board.drawnOnce = true;
      // Once the frame holding the rows has been drawn: what the load figure measures.
      requestAnimationFrame(() => setTimeout(() => performance.mark('glowhop-board-drawn')));
    }
  }

  function askForBoard() {
    return getJson(`/api/leaderboard?difficulty=${board.difficulty}&limit=${PageSize}` +
                   `&offset=${board.page * PageSize}${board.all ? '&all=1' : ''}`);
  }

  // Draws the board chosen, from `asking` when its answer is already on the way.
  async function loadBoard(asking) {
    const asked = ++board.asked;
    showTabs();
    $('board-table').setAttribute('aria-busy', 'true');
    try {
      const answer = await (asking || askForBoard());
      if (asked === board.asked) drawBoard(answer);
    } catch (error) {
      if (asked !== board.asked) return;
      $('board-rows').replaceChildren();
      $('board-table').setAttribute('aria-busy', 'false');
      $('board-status').textContent = `The leaderboard could not be loaded: ${error.message}`;
    }
  }

  function choose(change) {
    Object.assign(board, change);
    writeBoardAddress();
    loadBoard();
  }

  function setUpBoard(first) {
    const tabs = Difficulties.map((_, d) => $(`tab-${d}`));
    tabs.forEach((tab, d) => {
      tab.addEventListener('click', () => {
        if (d !== board.difficulty) choose({difficulty: d, page: 0});
      });
      // The arrow keys move between the tabs (and choose), as in any tab list.
      tab.addEventListener('keydown', event => {
        const moves = {ArrowLeft: d - 1, ArrowRight: d + 1, Home: 0, End: tabs.length - 1};
        if (!(event.key in moves)) return;
        event.preventDefault();
        const next = (moves[event.key] + tabs.length) % tabs.length;
        tabs[next].focus();
        choose({difficulty: next, page: 0});
      });
    });
    $('all-runs').addEventListener('change', event => choose({all: event.target.checked, page: 0}));
    $('previous').addEventListener('click', () => choose({page: Math.max(0, board.page - 1)}));
    $('next').addEventListener('click', () => choose({page: board.page + 1}));
    loadBoard(first);
  }

  // ----- A run's own view -----

  function figure(list, term, value) {
    list.append(element('dt', term));
    const description = element('dd');
    if (value instanceof Node) {
      description.append(value);
    } else {
      description.textContent = String(value);
    }
    list.append(description);
  }

  function boardAddressOf(difficulty, rank) {
    const query = new URLSearchParams();
    if (difficulty) query.set('difficulty', AddressNames[difficulty]);
    const page = Math.ceil(rank / PageSize);
    if (page > 1) query.set('page', String(page));
    const search = query.toString();
    return search ? `/?${search}` : '/';
  }

  // Why a verified run is not on the board.
  function notRankedBecause(verdict) {
    if (verdict.practice === true) return 'practice (F5 and K held: the lives refilled)';
    if (verdict.autoplay === true) return 'the game played itself (autoplay)';
    if (verdict.from_title === false) return 'not started from the title (--level)';
    return 'not ranked';
  }

  function drawRun(run) {
    const status = $('run-status');
    status.replaceChildren();
    status.className = `status ${run.status}`;
    if (run.status === 'verified') {
      status.textContent = 'Verified: the server played the replay to its end with every checksum equal.';
    } else if (run.status === 'rejected') {
      status.append('Rejected: ', element('span', run.reason || 'no reason given'));
    } else {
      status.textContent = 'Pending: waiting to be verified…';
    }
    const list = $('run-figures');
    list.replaceChildren();
    figure(list, 'Name', nameElement(run.name));
    figure(list, 'Status', run.status === 'rejected' ? `rejected: ${run.reason || '?'}` : run.status);
    const verdict = run.verdict && typeof run.verdict === 'object' ? run.verdict : null;
    if (verdict) {
      if (typeof run.rank === 'number') {
        const rank = element('span', `${count(run.rank)} on ${difficultyName(verdict.difficulty)} `);
        rank.append(link(boardAddressOf(verdict.difficulty, run.rank), '(see it on the board)'));
        figure(list, 'Rank', rank);
      } else {
        figure(list, 'Rank', `none: ${notRankedBecause(verdict)}`);
      }
      figure(list, 'Difficulty', difficultyName(verdict.difficulty));
      figure(list, 'Score', count(verdict.score));
      figure(list, 'Levels completed',
             `${count(verdict.levels_completed)}${verdict.completed === true ? ' (the whole game)' : ''}`);
      figure(list, 'Time', `${gameTime(verdict.frames)} (${count(verdict.frames)} frames)`);
      figure(list, 'Canvas', canvasText(verdict.canvas));
      figure(list, 'Continues', count(verdict.continues));
      figure(list, 'Game version', verdict.version || '?');
    }
    const sent = element('span');
    sent.append(dateElement(run.submitted));
    if (typeof run.submitted === 'string') sent.append(` ${run.submitted.slice(11, 16)} UTC`);
    figure(list, 'Sent', sent);
  }

  // Whether this server has the game's browser build to watch runs in.
  async function checkWatching(watch) {
    const note = $('watch-note');
    let built = false;
    try {
      built = (await fetch('/play/glowhop.html', {cache: 'no-store'})).ok;
    } catch (error) {
      built = false;
    }
    watch.hidden = !built;
    note.replaceChildren();
    if (built) {
      note.textContent = 'Watch plays the run back in the game itself, in this browser.';
    } else {
      note.append('Watching needs the game\'s browser build on this server: run ',
                  element('code', 'scripts/web-build'), ' on the server\'s machine.');
    }
  }

  async function showRun(id) {
    $('board-view').hidden = true;
    $('run-view').hidden = false;
    document.title = `Run ${id} · Glowhop leaderboard`;
    $('run-title').textContent = `Run ${id}`;
    const replay = `/api/runs/${id}/replay`;
    const download = $('run-download');
    download.href = replay;
    download.download = `glowhop-run-${id}.rpl`;
    const watch = $('run-watch');
    watch.href = `/play/glowhop.html?replay=${encodeURIComponent(replay)}`;
    checkWatching(watch);
    for (let delay = 500;; delay = Math.min(5000, delay * 1.5)) {
      let run;
      try {
        run = await getJson(`/api/runs/${id}`);
      } catch (error) {
        $('run-status').textContent = error.status === 404 ? 'There is no such run.' :
                                                             `The run could not be loaded: ${error.message}`;
        $('run-status').className = 'status rejected';
        return;
      }
      download.hidden = false;
      drawRun(run);
      if (run.status !== 'pending') return;
      await wait(delay);
    }
  }

  // ----- Sending a run -----

  function say(parts, kind) {
    const result = $('send-result');
    result.className = `result ${kind || ''}`;
    result.replaceChildren(...parts);
  }

  function describeTokenField() {
    const name = $('player-name').value.trim();
    const kept = name && storage.tokens()[name];
    $('token-help').textContent = kept ?
        'This browser keeps a token for this name: it goes with your run, leave this empty.' :
        'Leave it empty for a new name. For a name that is yours from another browser or the ' +
            'desktop game (its token is in Files/284/tokens.txt), paste its token here.';
  }

  function verdictLine(run) {
    const verdict = run.verdict || {};
    const score = `score ${count(verdict.score)} on ${difficultyName(verdict.difficulty)}, ` +
        `${count(verdict.levels_completed)} levels completed`;
    return typeof run.rank === 'number' ? `${score}, rank ${count(run.rank)}.` :
                                          `${score}; not on the board: ${notRankedBecause(verdict)}.`;
  }

  // A run just verified, on the board shown when its place is on the page shown. The server
  // serves a board page from memory for a moment, so the page is asked again until it holds
  // the run (a few times, a second apart).
  async function showOnBoard(run) {
    const verdict = run.verdict || {};
    if ($('board-view').hidden || typeof run.rank !== 'number' ||
        verdict.difficulty !== board.difficulty) {
      return;
    }
    for (let tries = 0; tries < 4; ++tries) {
      if (tries) await wait(1000);
      if (!board.all && Math.ceil(run.rank / PageSize) !== board.page + 1) return;
      await loadBoard();
      if ($('board-rows').querySelector(`a[href="/runs/${Number(run.id)}"]`)) return;
    }
  }

  // Follows a sent run until the server has decided.
  async function follow(id) {
    const runLink = () => link(`/runs/${id}`, `Run ${id}`);
    say([runLink(), ': sent, waiting to be verified…'], 'pending');
    const end = Date.now() + 15 * 60 * 1000;
    for (let delay = 400; Date.now() < end; delay = Math.min(3000, delay * 1.4)) {
      await wait(delay);
      let run;
      try {
        run = await getJson(`/api/runs/${id}`);
      } catch (error) {
        say([runLink(), `: its state could not be read (${error.message}); see its page.`], 'rejected');
        return;
      }
      if (run.status === 'verified') {
        say([runLink(), ` verified: ${verdictLine(run)}`], 'verified');
        showOnBoard(run);
        return;
      }
      if (run.status === 'rejected') {
        say([runLink(), ' rejected: ', element('span', run.reason || 'no reason given')], 'rejected');
        return;
      }
    }
    say([runLink(), ' is still waiting to be verified: see its page later.'], 'pending');
  }

  async function send(event) {
    event.preventDefault();
    const file = $('replay-file').files[0];
    const name = $('player-name').value.trim();
    const typedToken = $('player-token').value.trim();
    if (!file) return say(['Choose a replay file first.'], 'rejected');
    if (!name) return say(['Enter a name.'], 'rejected');
    if (file.size > MaxReplayBytes) return say(['Not sent: the replay is larger than 4 MiB.'], 'rejected');
    const token = typedToken || storage.tokens()[name] || '';
    const headers = {'Content-Type': 'text/plain; charset=utf-8'};
    if (token) headers.Authorization = `Bearer ${token}`;
    const button = $('send-button');
    button.disabled = true;
    $('new-token').hidden = true;
    say(['Sending…'], 'pending');
    try {
      let response;
      try {
        response = await fetch(`/api/runs?name=${encodeURIComponent(name)}`,
                               {method: 'POST', headers, body: file});
      } catch (error) {
        return say(['Not sent: the server could not be reached.'], 'rejected');
      }
      const answer = await response.json().catch(() => null);
      if (response.status !== 202 || !answer || !Number.isInteger(answer.id)) {
        const message = answer && typeof answer.error === 'string' ? answer.error :
                                                                     `the server answered ${response.status}`;
        const parts = ['Not sent: ', element('span', /[.!?]$/.test(message) ? message : `${message}.`)];
        if (response.status === 409 && answer && Number.isInteger(answer.id)) {
          parts.push(' ', link(`/runs/${answer.id}`, 'See that run.'));
        } else if (response.status === 403) {
          parts.push(' If the name is yours, paste its token in the token field.');
        }
        return say(parts, 'rejected');
      }
      storage.set(NameKey, name);
      if (typeof answer.token === 'string') {
        storage.keepToken(name, answer.token);
        $('new-token-text').value = answer.token;
        $('new-token').hidden = false;
      } else if (typedToken) {
        storage.keepToken(name, typedToken);
      }
      $('player-token').value = '';
      describeTokenField();
      await follow(answer.id);
    } finally {
      button.disabled = false;
    }
  }

  function setUpSending() {
    const name = $('player-name');
    name.value = storage.get(NameKey) || '';
    name.addEventListener('input', describeTokenField);
    describeTokenField();
    $('send-form').addEventListener('submit', send);
    $('submit-command').textContent = `glowhop --submit FILE --server ${location.origin} --name NAME`;
  }

  // The address says which view: /runs/ID is a run's own, anything else the board. The script
  // runs before the page's body is read, so the board is asked for at once and drawn once the
  // body is there.
  const runPath = /^\/runs\/([1-9][0-9]{0,17})$/.exec(location.pathname);
  let firstBoard = null;
  if (!runPath) {
    readBoardAddress();
    firstBoard = askForBoard();
    firstBoard.catch(() => {});  // its failure is shown when it is drawn
  }
  function start() {
    setUpSending();
    if (runPath) {
      showRun(runPath[1]);
    } else {
      setUpBoard(firstBoard);
    }
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
