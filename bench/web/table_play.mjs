// The play both browser frame benches time: the page opened on the menu, then
// Practice and hands dealt and drawn with the keyboard, each frame's callback
// (the game's frame: input, update, drawing) timed in the page.
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
export { pause };

export async function waitLine(lines, pattern, from, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await pause(50)) if (lines.slice(from).some((l) => pattern.test(l))) return;
  throw new Error(`no log line ${pattern}`);
}

// Opens the game at the menu and lets the login, remote values and deck settle;
// the page's log lines gather in the array returned.
export async function openMenu(page, port) {
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  await page.evaluateOnNewDocument(() => {
    const raf = self.requestAnimationFrame.bind(self);
    self.vantorelFrames = [];
    self.requestAnimationFrame = (callback) => raf((t) => {
      const t0 = performance.now();
      try { callback(t); } finally { self.vantorelFrames.push(performance.now() - t0); }
    });
  });
  await page.goto(`http://127.0.0.1:${port}/play/`);
  await waitLine(lines, /first frame shown/, 0, 60000);
  await pause(3000);
  return lines;
}

// From the menu to a practice table.
export async function enterTable(page) {
  await page.mouse.click(780, 430);  // the banner shown at start: CLOSE
  await pause(500);
  await page.mouse.click(640, 284);  // Practice
  await pause(1500);
}

export async function openTable(page, port) {
  const lines = await openMenu(page, port);
  await enterTable(page);
  return lines;
}

export async function playHands(page, lines, hands) {
  for (let i = 0; i < hands; i++) {
    const at = lines.length;
    await page.keyboard.press("Space");  // deal
    await waitLine(lines, /PLIM: Waiting for draw/, at);
    const drawAt = lines.length;
    await page.keyboard.press("Space");  // draw (a tip shown first takes a second press)
    for (const end = Date.now() + 30000; Date.now() < end; await pause(50)) {
      const l = lines.slice(drawAt);
      if (l.some((x) => /On Finish Draw Deal State: Deal/.test(x))) break;
      if (l.some((x) => /Showing tip/.test(x)) && !l.some((x) => /Tip is already shown/.test(x))) {
        await page.keyboard.press("Space");
        await waitLine(lines, /Tip is already shown/, drawAt);
      }
    }
    await pause(300);
  }
}
