#!/bin/sh
# An example launcher: runs the menu in a loop and starts what the player
# chose, by the menu's exit code (docs/launcher.md).
#
# Each command is a shell command line, set in the environment:
#
#   VORNE_MENU      the menu, without -RUN, which is added
#                   (default: vorne-menu)
#   VORNE_ITEM0     menu item 0 was chosen
#   VORNE_RESUME    a saved game was chosen: its settings are in VORNE.CFG
#   VORNE_ITEM2     menu item 2 was chosen
#   VORNE_ITEM6     menu item 6 was chosen (default: none: the launcher ends)
#   VORNE_IDLE      the menu was left idle, say an attract sequence
#                   (default: nothing; the menu runs again)
#
# After a command the menu runs again; a command that fails is reported and
# the menu runs again all the same. An item without a command is reported.
#
# Exit status: 0 when the player leaves: item 6 (without VORNE_ITEM6), or
# 255, which closing the window and Alt+Q end the menu with (a fatal stop
# ends it with 255 too; its text is on standard output); otherwise the code
# the menu stopped with: 203 out of memory, 64 the host refused to run it,
# 124 a run bound reached, or any other code it gave.

menu=${VORNE_MENU:-vorne-menu}

say() {
  printf 'launcher: %s\n' "$*" >&2
}

# Runs the command line of the variable named $1 for what $2 describes.
run() {
  eval "command_line=\${$1:-}"
  if [ -z "$command_line" ]; then
    say "$2: no command set in $1"
    return 0
  fi
  sh -c "$command_line" || say "$2: the command ended with $?"
}

while :; do
  # The menu's command line with -RUN as its last argument.
  sh -c "$menu"' "$@"' sh -RUN
  code=$?
  case $code in
    0) run VORNE_ITEM0 "item 0" ;;
    1) run VORNE_RESUME "a saved game" ;;
    2) run VORNE_ITEM2 "item 2" ;;
    6)
      if [ -z "${VORNE_ITEM6:-}" ]; then
        exit 0
      fi
      run VORNE_ITEM6 "item 6"
      ;;
    100) [ -n "${VORNE_IDLE:-}" ] && run VORNE_IDLE "idle" ;;
    255)
      # The player closed the window or pressed Alt+Q: the player quits. A
      # fatal stop's text, when there was one, is above.
      exit 0
      ;;
    203)
      say "the menu ran out of memory (203)"
      exit 203
      ;;
    64)
      say "the menu's host refused to run it (64); see its message above"
      exit 64
      ;;
    124)
      say "the menu reached its run bound (124)"
      exit 124
      ;;
    *)
      say "the menu ended with $code, which no launcher expects"
      exit "$code"
      ;;
  esac
done
