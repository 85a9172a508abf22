// The built-in assistant messages: the default `quotes` of a new job document, in order.
// The home screen classifies each text as a business message or a verse by its words.
export const builtInMessages = Object.freeze([
  "Small improvements become big results.",
  "Measure clearly. Cut confidently.",
  "Good systems let craftsmen spend more time building.",
  "Quality means doing it right when nobody is looking.",
  "Do the next right thing, and the job gets lighter.",
  "The best businesses are built by people who keep their word when nobody is watching.",
  "Leadership is not making people smaller so you can feel bigger; it is helping people become more capable.",
  "A shop gets calmer when the system is clear.",
  "Profit is not greed. Profit is oxygen for a healthy business.",
  "The customer feels the difference when the work was organized before the saw ever started.",
  "Good decisions compound just like good interest.",
  "You do not need a perfect day. You need the next faithful step.",
  "Craftsmanship is care made visible.",
  "Do not confuse motion with progress. Cut the right part next.",
  "A leader takes responsibility before he takes credit.",
  "The strongest systems are simple enough to use on a busy day.",
  "Better records make better decisions.",
  "Stewardship means knowing where the money, material, and time went.",
  "If the process is confusing, the product will eventually show it.",
  "Slow down enough to make the next cut right.",
  "A clear cut list is a quiet form of leadership.",
  "Trust is built in small promises kept repeatedly.",
  "The shop improves when the standard is clear and the tone is steady.",
  "Build the kind of business you would be proud to hand to your children.",
  "Where no counsel is, the people fall: but in the multitude of counsellors there is safety. - Proverbs 11:14 KJV",
  "Seest thou a man diligent in his business? he shall stand before kings. - Proverbs 22:29 KJV",
  "The hand of the diligent shall bear rule: but the slothful shall be under tribute. - Proverbs 12:24 KJV",
  "Commit thy works unto the LORD, and thy thoughts shall be established. - Proverbs 16:3 KJV",
  "Let all things be done decently and in order. - 1 Corinthians 14:40 KJV",
  "Moreover it is required in stewards, that a man be found faithful. - 1 Corinthians 4:2 KJV",
  "He that is faithful in that which is least is faithful also in much. - Luke 16:10 KJV",
  "The thoughts of the diligent tend only to plenteousness. - Proverbs 21:5 KJV",
  "A false balance is abomination to the LORD: but a just weight is his delight. - Proverbs 11:1 KJV",
  "Whatsoever thy hand findeth to do, do it with thy might. - Ecclesiastes 9:10 KJV",
]);

// A fresh, editable copy for a new document.
export function defaultQuotes() {
  return [...builtInMessages];
}
