// Waits until `predicate(arg)`, run in `page`, gives something true, and
// gives it. The page's content security policy forbids evaluating text, so
// the predicate is called through the browser's protocol, not by the page.
export async function waitInPage(page, predicate, arg, timeoutMs = 30000) {
  for (const end = Date.now() + timeoutMs; ;) {
    const result = await page.evaluate(predicate, arg);
    if (result) return result;
    if (Date.now() > end) throw new Error(`timed out waiting for ${predicate}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}
