#!/usr/bin/env bash
# Writes 100,000 mixed request lines for velmora-convert --jsonl to standard
# output: both rows, one row, messages and failures (the same every time).
set -euo pipefail
awk 'BEGIN {
  srand(1);
  for (i = 0; i < 100000; i++) {
    d = sprintf("%.4f", rand() * 400 - 200); w = sprintf("%.6g", exp(rand() * 60 - 30));
    k = i % 8;
    if (k == 0) printf "{\"dbm_in\":\"%s\"}\n", d;
    else if (k == 1) printf "{\"watt_in\":\"%s\"}\n", w;
    else if (k == 2) print "{\"dbm_in\":\"12000\",\"watt_in\":\"1\"}";
    else if (k == 3) printf "{\"dbm_in\":\"%s\",\"watt_in\":\"-1\"}\n", d;
    else if (k == 4) print "{\"watt_in\":\"abc\",\"watt_out\":\"old\"}";
    else printf "{\"dbm_in\":\"%s\",\"watt_in\":\"%s\"}\n", d, w;
  } }'
