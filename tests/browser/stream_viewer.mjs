// A visitor in a real browser: Debian's chromium, headless, driven by puppeteer-core, opens the page
// of a running streamed player and plays it. Checks, in order: frames arrive and show the arena
// (many colours, not one); the player counts one viewer and the host marks its penguin back
// (away -> present); the optional name box is open (a typed name renames the penguin on the host);
// arrow keys walk the penguin on the host; closing the tab leaves no viewer and the host marks the
// penguin away again.
// Usage: node stream_viewer.mjs <node_modules> <page url> <host log> <player log> <screenshot.png>
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const [modules, url, hostLog, playerLog, shot] = process.argv.slice(2);
const puppeteer = createRequire(resolve(modules) + '/')('puppeteer-core');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const read = (file) => { try { return readFileSync(file, 'utf8'); } catch { return ''; } };
const count = (file, text) => read(file).split('\n').filter((line) => line.includes(text)).length;

async function waitFor(what, seconds, test) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting until ' + what);
    await sleep(100);
  }
}

// The streamed penguin as the host last printed it ("penguin <name> <x>,<y> away|present"); the
// host has no penguin of its own.
function penguin() {
  const lines = read(hostLog).split('\n').filter((line) => line.startsWith('penguin '));
  if (!lines.length) return null;
  const [, name, tile, presence] = lines[lines.length - 1].split(' ');
  return { name, tile, away: presence === 'away' };
}

// No background traffic: this machine reaches no outside host.
const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-extensions',
  '--mute-audio',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
// Chromium's sandbox cannot run as root; everyone else keeps it.
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM, headless: true, args,
});
let failed = false;
try {
  if (!penguin() || !penguin().away) throw new Error('the unwatched penguin is not away on the host');
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 540 });
  await page.goto(url, { waitUntil: 'load' });

  await waitFor('five frames were drawn', 60,
    () => page.evaluate(() => Number(document.getElementById('screen').dataset.frames || 0) >= 5));
  const picture = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    let sum = 0, squares = 0;
    for (let i = 0; i < data.length; i += 4 * 7) {
      colours.add((data[i] >> 3) << 10 | (data[i + 1] >> 3) << 5 | (data[i + 2] >> 3));
      const grey = (data[i] + data[i + 1] + data[i + 2]) / 3;
      sum += grey;
      squares += grey * grey;
    }
    const n = data.length / (4 * 7);
    return { width: canvas.width, height: canvas.height, colours: colours.size,
      spread: Math.sqrt(Math.max(squares / n - (sum / n) ** 2, 0)) };
  });
  console.log(`frames: ${picture.width}x${picture.height}, ${picture.colours} colours, spread ${picture.spread.toFixed(1)}`);
  if (picture.colours < 50 || picture.spread < 8) throw new Error('the picture is (nearly) one colour');

  await waitFor('the player counts one viewer', 20, () => count(playerLog, '(1 watching)') >= 1);
  await waitFor('the host marks the penguin present', 20, () => !penguin().away);
  console.log(`one viewer: ${penguin().name} is back from away`);

  // The optional name box is open: what the visitor types names the penguin.
  await sleep(500);
  await page.keyboard.down('ShiftLeft');
  await page.keyboard.press('KeyF');
  await page.keyboard.up('ShiftLeft');
  await page.keyboard.type('rosty', { delay: 30 });
  await page.keyboard.press('Enter');
  await waitFor('the host renames the penguin Frosty', 20, () => penguin().name === 'Frosty');
  console.log('the name box took the name Frosty');

  const start = penguin().tile;
  let moved = null;
  for (const key of ['ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown']) {
    await page.keyboard.down(key);
    await sleep(900);
    await page.keyboard.up(key);
    try {
      moved = await waitFor('the penguin moves', 3, () => (penguin().tile !== start ? penguin().tile : null));
      console.log(`${key}: the host sees Frosty walk from ${start} to ${moved}`);
      break;
    } catch {
      console.log(`${key}: no move (blocked?)`);
    }
  }
  if (!moved) throw new Error('arrow keys did not walk the penguin');
  await page.screenshot({ path: shot });

  await page.close();
  await waitFor('the player counts no viewer', 20, () => count(playerLog, '(0 watching)') >= 1);
  await waitFor('the host marks the penguin away', 20, () => penguin().away);
  console.log('tab closed: no viewer, the penguin is away');
} catch (error) {
  failed = true;
  console.log('FAIL: ' + error.message);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
