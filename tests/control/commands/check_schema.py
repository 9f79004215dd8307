"""Validates the JSON document on standard input against a JSON Schema file."""
import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.validate(json.load(sys.stdin), schema)
print("valid")
