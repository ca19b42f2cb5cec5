#!/usr/bin/env python3
"""Runs a command on a pseudo-terminal, as a person at a terminal would: prints everything it wrote there,
then a line "status N" with its exit status.

    on_terminal.py [--answer PROMPT FILE] [--unset NAME] -- COMMAND [ARGUMENTS...]

--answer types the bytes of FILE and a line end once the output has shown PROMPT (a password typed at a
prompt); --unset runs the command without the environment variable NAME.
"""
import os
import pty
import sys

args = sys.argv[1:]
prompt = answer = None
while args and args[0] != "--":
    if args[0] == "--answer":
        prompt, answer = args[1].encode(), open(args[2], "rb").read()
        args = args[3:]
    elif args[0] == "--unset":
        os.environ.pop(args[1], None)
        args = args[2:]
    else:
        sys.exit("on_terminal.py: unknown option " + args[0])
command = args[1:]

pid, fd = pty.fork()
if pid == 0:
    os.execvp(command[0], command)
seen = b""
sent = False
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:  # the terminal closes when the command ends
        break
    if not chunk:
        break
    seen += chunk
    if prompt and not sent and prompt in seen:
        os.write(fd, answer + b"\n")
        sent = True
status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
sys.stdout.write(seen.decode("utf-8", "replace"))
print("\nstatus %d" % status)
