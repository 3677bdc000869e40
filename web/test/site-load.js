// Page load to a drawn leaderboard, in headless Chromium: each load in a fresh browser context
// (nothing cached), timed from the navigation's start to the page's "glowhop-board-drawn" mark
// (set once the first frame holding the board's rows has been drawn).
//   node site-load.js ADDRESS LOADS
// Prints {"loads_ms": [...], "rows": N} as JSON; one load before them warms the browser up and
// is not counted.
'use strict';
const {launchBrowser} = require('./browser');

const [address, loads = '9'] = process.argv.slice(2);

async function load(browser) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 1280, height: 800});
    await page.goto(`${address}/`, {waitUntil: 'domcontentloaded'});
    await page.waitForFunction(() => performance.getEntriesByName('glowhop-board-drawn').length > 0,
                               {timeout: 30000});
    return await page.evaluate(() => ({
      ms: performance.getEntriesByName('glowhop-board-drawn')[0].startTime,
      rows: document.querySelectorAll('#board-rows tr').length,
    }));
  } finally {
    await context.close();
  }
}

(async () => {
  const {browser, close} = await launchBrowser('1280,800');
  try {
    await load(browser);
    const times = [];
    let rows = 0;
    for (let i = 0; i < Number(loads); ++i) {
      const result = await load(browser);
      times.push(Math.round(result.ms * 10) / 10);
      rows = result.rows;
    }
    console.log(JSON.stringify({loads_ms: times, rows}));
  } finally {
    await close();
  }
})().catch(error => {
  console.error(error.stack || error.message);
  process.exit(1);
});
