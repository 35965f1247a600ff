#!/usr/bin/env bash
# Plays examples/large/large_survey.session on a survey written at run time
# (default 1,000,000 points; the first argument sets another count): text
# import, outline, terrain, save. Outputs go to lantova-out/; the summary at
# the end of the report gives the time and peak memory of the run.
set -euo pipefail
cd "$(dirname "$0")/.."
points="${1:-1000000}"
bash scripts/deps.sh
/usr/bin/python3 scripts/large_survey.py "$points" lantova-out/large-survey-input
exec bash scripts/main.sh lantova-out/large-survey-input/large_survey.session
