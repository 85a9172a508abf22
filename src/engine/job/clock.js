// All dates go through one clock so that tests can fix "today".
export const systemClock = Object.freeze({
  now: () => new Date(),
  shortDate: (date) => date.toLocaleDateString(),
});

function two(number) {
  return String(number).padStart(2, "0");
}

// Today's local date as MM/DD/YYYY.
export function todayDate(clock = systemClock) {
  const date = clock.now();
  return `${two(date.getMonth() + 1)}/${two(date.getDate())}/${date.getFullYear()}`;
}

// Today's date in the user's locale short-date form.
export function localeShortDate(clock = systemClock) {
  return clock.shortDate(clock.now());
}
