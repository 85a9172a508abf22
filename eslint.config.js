import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["build*/**", "node_modules/**", "test-output/**", "dist/**", "src/vendor/**"] },
  js.configs.recommended,
  {
    files: ["src/**/*.js"],
    languageOptions: { ecmaVersion: 2021, sourceType: "module", globals: globals.browser },
  },
  {
    // Markup enters the page only through markup.js, whose html`` escapes every value.
    files: ["src/**/*.js"],
    ignores: ["src/app/markup.js"],
    rules: {
      "no-restricted-syntax": [
        "error",
        {
          selector:
            "AssignmentExpression > MemberExpression.left[property.name=/^(innerHTML|outerHTML)$/]",
          message: "Draw markup with html`` and setMarkup from src/app/markup.js.",
        },
        {
          selector:
            "CallExpression[callee.property.name='insertAdjacentHTML'], CallExpression[callee.object.name='document'][callee.property.name=/^write(ln)?$/]",
          message: "Draw markup with html`` and setMarkup from src/app/markup.js.",
        },
      ],
    },
  },
  {
    // Scripts the desktop window places into the page run there as plain (non-module) scripts.
    files: ["desktop/**/*.js"],
    languageOptions: { ecmaVersion: 2021, sourceType: "script", globals: globals.browser },
  },
  {
    files: ["tools/**/*.mjs", "tests/**/*.mjs", "scripts/**/*.mjs", "bench/**/*.mjs"],
    languageOptions: { ecmaVersion: 2022, sourceType: "module", globals: globals.node },
  },
  {
    // Browser and window tests pass functions into the page; those run with browser globals.
    files: [
      "tests/browser/**/*.mjs",
      "tests/browser-host/**/*.mjs",
      "tests/desktop/**/*.mjs",
      "tests/package/**/*.mjs",
    ],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
