// Page load to a drawn leaderboard, in headless Chromium: each load in a fresh browser context
// (nothing cached), timed from the navigation's start to the page's "glowhop-board-drawn" mark
// (set once the first frame holding the board's rows has been drawn). A new tab first rests on
// about:blank for a moment: opening it starts the browser's own pages for the tab (about 400 ms
// of work on two cores), which would otherwise land inside the page's load and be timed as the
// page's.
//   node site-load.js LOADS ADDRESS...
// Several addresses (servers set up differently) are loaded in turn, so that what the machine is
// doing meanwhile falls on all of them alike. Prints {"ADDRESS": {"loads_ms": [...], "rows": N}}
// as JSON; one load of each before them warms the browser up and is not counted.
'use strict';
const {launchBrowser} = require('./browser');

const [loads, ...addresses] = process.argv.slice(2);

async function load(browser, address) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 1280, height: 800});
    await page.goto('about:blank');
    await new Promise(resolve => setTimeout(resolve, 700));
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
    const results = {};
    for (const address of addresses) {
      await load(browser, address);
      results[address] = {loads_ms: [], rows: 0};
    }
    for (let i = 0; i < Number(loads); ++i) {
      for (const address of addresses) {
        const result = await load(browser, address);
        results[address].loads_ms.push(Math.round(result.ms * 10) / 10);
        results[address].rows = result.rows;
      }
    }
    console.log(JSON.stringify(results));
  } finally {
    await close();
  }
})().catch(error => {
  console.error(error.stack || error.message);
  process.exit(1);
});
