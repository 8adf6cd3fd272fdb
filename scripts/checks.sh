#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cheap source checks: message boxes outside the message layer, string-based signal connections,
# SQL keywords glued to string concatenation (values must be bound, never spliced in), one style of
# string literal (QStringLiteral, not the _s suffix), and the include graph's layer order
# (scripts/include-graph.sh).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
sources=$(git ls-files '*.cpp' '*.h' | grep -v '^tests/')

hits=$(echo "$sources" | grep -v '^platform/ui/' | xargs grep -n 'QMessageBox::\|QFileDialog::\|QProgressDialog' || true)
if [ -n "$hits" ]; then
  echo "Dialogs must go through the message layer (platform/ui/Messages.h):"; echo "$hits"; status=1
fi
hits=$(echo "$sources" | xargs grep -n 'SIGNAL(\|SLOT(' || true)
if [ -n "$hits" ]; then
  echo "Connect with member-function pointers, not SIGNAL()/SLOT():"; echo "$hits"; status=1
fi
hits=$(echo "$sources" | xargs grep -nE "(SELECT|INSERT|UPDATE|DELETE|WHERE)[^\"]*\" *\+ *[a-z]" | grep -v 'quoteName\|keyExpression' || true)
if [ -n "$hits" ]; then
  echo "SQL text followed by concatenation: bind the value instead:"; echo "$hits"; status=1
fi
hits=$(git ls-files '*.cpp' '*.h' | xargs grep -nE '"_s\b|Qt::StringLiterals' || true)
if [ -n "$hits" ]; then
  echo "Write QString literals as QStringLiteral(\"...\"):"; echo "$hits"; status=1
fi
bash scripts/include-graph.sh || status=1
if command -v clang-format >/dev/null; then
  unformatted=$(git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u)
  if [ -n "$unformatted" ]; then
    echo "Not formatted with clang-format (run: clang-format -i FILE):"; echo "$unformatted"; status=1
  fi
fi
exit $status
