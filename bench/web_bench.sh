#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# The browser build's goals in headless chromium (download, first frame, p99 frame per scene).
# Needs build-web (./run-web or ./run-tests) and the native build for nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
(cd tests/web && [ -d node_modules ] || npm ci --no-audit --no-fund --silent)
exec node bench/web_bench.mjs
