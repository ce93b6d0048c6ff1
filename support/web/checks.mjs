// SPDX-License-Identifier: MIT
// What the page's browser tests share: checks that print a line each and a count at the end, and
// a poll of the page with a time limit.

let passed = 0;
let failed = 0;

// Prints "ok: what" or "FAIL: what detail" and counts it.
export function check(condition, what, detail = "") {
  if (condition) {
    ++passed;
    console.log(`ok: ${what}`);
  } else {
    ++failed;
    console.log(`FAIL: ${what} ${detail}`);
  }
}

// Prints "N passed, N failed" and ends the process: 0 when every check passed, else 1.
export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

// Returns a poll over `timeout` ms: the first truthy value of read() in the page, asked again
// every 50 ms until the time limit (null then).
export function pollWithin(timeout) {
  return async (page, read, ...args) => {
    try {
      const handle = await page.waitForFunction(read, { timeout, polling: 50 }, ...args);
      return await handle.jsonValue();
    } catch {
      return null;
    }
  };
}
