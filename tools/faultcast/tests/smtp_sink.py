#!/usr/bin/env python3
# A real SMTP server for the error-report tool's tests: aiosmtpd on a free local port.
# Usage: smtp_sink.py DIR. Writes its port to DIR/port; every mail it takes to
# DIR/mailN.eml (the data as received, transparency removed) and DIR/mailN.env (HELO
# argument, sender, then the recipients, one a line); stops when its standard input closes.
import asyncio
import os
import sys
import threading

from aiosmtpd.smtp import SMTP


def write_whole(path, data):
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.rename(path + '.tmp', path)


class Sink:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, 'mail%d' % self.count)
        lines = [session.host_name or '', envelope.mail_from or ''] + list(envelope.rcpt_tos)
        write_whole(base + '.env', ('\n'.join(lines) + '\n').encode('utf-8', 'surrogateescape'))
        write_whole(base + '.eml', envelope.original_content)
        return '250 OK'


async def main(out):
    loop = asyncio.get_running_loop()
    sink = Sink(out)
    server = await loop.create_server(lambda: SMTP(sink, hostname='sink.test'), '127.0.0.1', 0)
    write_whole(os.path.join(out, 'port'), str(server.sockets[0].getsockname()[1]).encode())
    done = asyncio.Event()

    def wait_for_end():
        sys.stdin.buffer.read()
        loop.call_soon_threadsafe(done.set)

    threading.Thread(target=wait_for_end, daemon=True).start()
    await done.wait()
    server.close()


if __name__ == '__main__':
    asyncio.run(main(sys.argv[1]))
