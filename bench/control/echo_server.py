#!/usr/bin/env python3
"""The peer of the control benchmark: a JSON-lines server on asyncio that parses each request
line and answers {"ok": true}, one reply line per request, in order.

Usage: echo_server.py  (prints the port it listens on, then serves until killed)"""
import asyncio
import json
import sys


async def serve(reader, writer):
    while True:
        line = await reader.readline()
        if not line.endswith(b"\n"):
            break
        try:
            json.loads(line)
            reply = b'{"ok":true}\n'
        except ValueError:
            reply = b'{"ok":false,"error":"invalid json"}\n'
        writer.write(reply)
        await writer.drain()
    writer.close()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", 0, limit=16 * 1024 * 1024 + 1)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
