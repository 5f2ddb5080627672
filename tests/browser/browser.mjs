// Opens pages that tarvok --html wrote in Debian's chromium, through
// puppeteer-core, with every request but the page's own file refused.
import puppeteer from "puppeteer-core";
import { pathToFileURL } from "node:url";

// The browser: CHROMIUM if set, else Debian's.
export const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

export async function launch() {
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    // A benchmark on a big page evaluates for minutes.
    protocolTimeout: 900000,
    // As root, chromium runs only without its sandbox.
    args: ["--no-sandbox", "--disable-gpu", "--font-render-hinting=none"],
  });
}

// openPage()
//
// Opens the file at `file` in a new tab of `browser` sized `width` by
// `height`, refusing every other request, and returns the tab with the
// lists of what went wrong: console errors, page errors, refused and
// failed requests. `hash` (such as "#step=3") is added to the address.
export async function openPage(browser, file, {
  width = 1280, height = 800, hash = "", media = [],
} = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  if (media.length) await page.emulateMediaFeatures(media);
  const url = pathToFileURL(file).href;
  const problems = { console: [], errors: [], refused: [], failed: [] };
  page.on("console", (m) => {
    if (m.type() === "error") problems.console.push(m.text());
  });
  page.on("pageerror", (e) => problems.errors.push(String(e)));
  page.on("requestfailed", (r) => {
    if (!problems.refused.includes(r.url())) problems.failed.push(r.url());
  });
  await page.setRequestInterception(true);
  page.on("request", (r) => {
    if (r.url() === url || r.url() === url + hash) {
      r.continue();
    } else {
      problems.refused.push(r.url());
      r.abort("blockedbyclient");
    }
  });
  await page.goto(url + hash, { waitUntil: "load" });
  return { page, problems };
}
