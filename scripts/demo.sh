#!/usr/bin/env bash
echo "demo: the end-to-end import demo is not built yet" >&2
exit 1
