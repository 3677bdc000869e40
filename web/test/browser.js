// What the browser tests share: headless Chromium started with a fresh profile, waiting for a
// condition, and a page's console errors and failed requests as they come.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const wait = ms => new Promise(resolve => setTimeout(resolve, ms));

// Resolves with {browser, close}: close() also removes the profile.
async function launchBrowser(windowSize = '800,600') {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glowhop-chromium-'));
  const args = ['--autoplay-policy=no-user-gesture-required', '--enable-unsafe-swiftshader',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run', `--window-size=${windowSize}`];
  // Chromium refuses to run as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

async function waitFor(what, probe, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== null && value !== undefined && value !== false) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what} after ${timeoutMs / 1000} s`);
    await wait(100);
  }
}

// The page's console errors, failed requests and error answers, as they come.
function watch(page) {
  const problems = [];
  page.on('console', message => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', error => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', request => problems.push(`request failed: ${request.url()}`));
  page.on('response', response => {
    if (response.status() >= 400) problems.push(`${response.status()} ${response.url()}`);
  });
  return problems;
}

// Puts a replay where the game's page keeps finished games (the browser's storage), as though it
// had played that game, and reloads the page so the game starts with it there.
async function keepReplayInPage(page, name, text) {
  await page.evaluate((file, contents) => new Promise((resolve, reject) => {
    FS.mkdirTree('/saves/Files/284/replays');
    FS.writeFile(`/saves/Files/284/replays/${file}`, contents);
    FS.syncfs(false, error => error ? reject(error) : resolve());
  }), name, text);
  await page.reload({waitUntil: 'domcontentloaded'});
}

module.exports = {keepReplayInPage, launchBrowser, waitFor, wait, watch};
