#!/usr/bin/env bash
# Runs the browser tests: npm ci (from the lock, once per change of it), then every test in turn.
# Exit 77 (skipped) when there is no site folder, no Node.js or no Chromium.
set -euo pipefail
cd "$(dirname "$0")"
site="${KELVANE_SITE_DIR:-}"
if [ -z "$site" ] || [ ! -f "$site/kelvane.wasm" ]; then
  echo "web tests: no web build at '${site}' (scripts/web.sh makes one); skipped"
  exit 77
fi
command -v node > /dev/null && command -v npm > /dev/null || { echo "web tests: no Node.js; skipped"; exit 77; }
if [ -z "${KELVANE_CHROMIUM:-}" ] && ! command -v chromium > /dev/null; then
  echo "web tests: no chromium on PATH (scripts/install-deps.sh installs it); skipped"
  exit 77
fi
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
exec node --test --test-concurrency=1 ${KELVANE_WEB_TESTS:+--test-name-pattern="$KELVANE_WEB_TESTS"} browser.test.js
