// The daily-message pool: the user's message list, classified by its words into verses and
// business messages, filtered by the two switches. Pure, so it runs under Node as well.

const verseWords = ["KJV", "Proverbs", "Corinthians", "Luke", "Ecclesiastes", "LORD"];
// A whole word: not preceded or followed by a letter, digit or underscore; exact case.
const versePattern = new RegExp(`(?<![A-Za-z0-9_])(?:${verseWords.join("|")})(?![A-Za-z0-9_])`);

export function isVerseMessage(text) {
  return versePattern.test(String(text));
}

export function messagePool(settings) {
  const quotes = Array.isArray(settings?.quotes) ? settings.quotes : [];
  return quotes.filter((text) =>
    isVerseMessage(text)
      ? settings.showScriptureMessages === true
      : settings.showBusinessMessages === true,
  );
}

// The message of the day: the pool entry at day-of-month modulo the pool's size.
export function dailyMessage(pool, dayOfMonth) {
  if (pool.length === 0) return "";
  return String(pool[dayOfMonth % pool.length]);
}
