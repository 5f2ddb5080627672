// Takes a screenshot of a page that tarvok --html wrote, in Debian's
// chromium, at the step its address names:
//
//   node scripts/page_screenshot.mjs PAGE.html '#step=N' OUT.png [WIDTH HEIGHT [SCRIPT]]
//
// SCRIPT, when given, is run in the page before the picture is taken, such
// as "tarvok.answer([1], '3'); tarvok.check()" on a quiz (doc/tarvok.1).
// Needs tests/browser/node_modules (npm ci there, as scripts/test does).
import { launch, openPage } from "../tests/browser/browser.mjs";

const [file, hash, out, width = "1100", height = "600", script = ""] =
    process.argv.slice(2);
if (!out) {
  console.error("usage: node scripts/page_screenshot.mjs PAGE.html '#step=N' OUT.png [WIDTH HEIGHT]");
  process.exit(2);
}
const browser = await launch();
try {
  const { page, problems } = await openPage(browser, file, {
    hash, width: Number(width), height: Number(height),
    media: [{ name: "prefers-color-scheme", value: "light" }],
  });
  const wrong = Object.values(problems).flat();
  if (wrong.length) throw new Error("the page went wrong: " + wrong.join("; "));
  if (script) await page.evaluate(script);
  await page.screenshot({ path: out });
} finally {
  await browser.close();
}
