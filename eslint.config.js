// ESLint over the page's scripts, the build and serve scripts, the browser tests and the
// benchmark, and the scripts inline in their HTML pages. Prettier owns the layout.
import js from '@eslint/js';
import html from 'eslint-plugin-html';
import globals from 'globals';

// JavaScript's own naming, as the README says: functions, methods and variables in
// lowerCamelCase; a capital only for classes, which only `new` calls.
const naming = {
  camelcase: ['error', { properties: 'never' }],
  'new-cap': 'error',
  'no-restricted-syntax': [
    'error',
    ...['FunctionDeclaration > .id', 'MethodDefinition > .key', 'Property[method=true] > .key'].map(
      (node) => ({
        selector: `${node}[name=/^[A-Z]/]`,
        message: 'Functions and methods are lowerCamelCase; only classes begin with a capital.',
      }),
    ),
  ],
};

export default [
  { ignores: ['build*/', 'out/'] },
  js.configs.recommended,
  // A body on a line of its own gets braces, so it cannot be taken for the next statement.
  { rules: { ...naming, curly: ['error', 'multi-line'] } },
  // The page's modules and the HTML pages' inline scripts run in the browser.
  {
    files: ['web/*.js', '**/*.html'],
    languageOptions: { globals: globals.browser },
  },
  // The service worker runs in the browser too, in a worker of its own.
  {
    files: ['web/service-worker.js'],
    languageOptions: { globals: globals.serviceworker },
  },
  { files: ['**/*.html'], plugins: { html } },
  // Node.js scripts; the tests and the benchmark also hand functions to the page to run.
  {
    files: ['**/*.mjs', 'eslint.config.js'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['tests/web/**', 'bench/web/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
