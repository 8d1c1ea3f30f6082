#!/usr/bin/env python3
# Runs a program on a pseudo-terminal with the bytes of a file as what is typed.
# Usage: on_tty.py INPUT PROGRAM [ARG...]. Prints what the program wrote to the terminal
# and exits with its exit code.
import os
import pty
import sys

typed = open(sys.argv[1], 'rb').read()
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[2], sys.argv[2:])
os.write(fd, typed)
out = b''
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(out)
sys.exit(os.waitstatus_to_exitcode(status))
