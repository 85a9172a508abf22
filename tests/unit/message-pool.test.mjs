// The daily-message pool: classification by whole, exact-case words and the day's choice.
import { test } from "node:test";
import assert from "node:assert/strict";
import { builtInMessages } from "../../src/engine/messages.js";
import { dailyMessage, isVerseMessage, messagePool } from "../../src/app/message-pool.js";

const both = {
  quotes: [...builtInMessages],
  showBusinessMessages: true,
  showScriptureMessages: true,
};

test("the built-in list holds 24 business messages and then 10 verses", () => {
  const kinds = builtInMessages.map((text) => (isVerseMessage(text) ? "verse" : "business"));
  assert.deepEqual(kinds, [...Array(24).fill("business"), ...Array(10).fill("verse")]);
});

test("verse words count only as whole words in exact case", () => {
  const cases = [
    ["Luke's tip: sharpen first.", true],
    ["Thank the Lord for square stock.", false],
    ["Lukewarm glue sets slowly.", false],
    ["Read it in the KJV_notes file.", false],
    ["Proverbs", true],
    ["2Corinthians", false],
  ];
  for (const [text, verse] of cases) assert.equal(isVerseMessage(text), verse, text);
});

test("the day of the month picks from the enabled messages", () => {
  const businessOff = { ...both, showBusinessMessages: false };
  const cases = [
    [both, 1, builtInMessages[1]],
    [both, 31, builtInMessages[31]],
    [businessOff, 10, builtInMessages[24]],
    [businessOff, 20, builtInMessages[24]],
    [businessOff, 30, builtInMessages[24]],
    [{ ...businessOff, showScriptureMessages: false }, 5, ""],
    [{ showBusinessMessages: true, showScriptureMessages: true }, 5, ""],
  ];
  for (const [settings, day, expected] of cases) {
    assert.equal(dailyMessage(messagePool(settings), day), expected, `day ${day}`);
  }
  const shown = new Set();
  for (let day = 1; day <= 31; day += 1) shown.add(dailyMessage(messagePool(both), day));
  for (const never of [0, 32, 33]) assert.equal(shown.has(builtInMessages[never]), false);
});
