# The README's pictures of the upright screens (a phone held upright), from the
# repository's top folder, in the window on the dummy video driver:
#   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/app/game/vantorel --script scripts/screenshots-portrait.vs
orientation portrait
clock 2026-06-01T12:00:00
seed 7
start
frames 5
click CloseButton
frames 30
capture docs/screenshots/portrait-main-menu.png
click LoadPracticeGame
frames 30
click DealButton
wait 1
# Holding nothing where suited QJ is best: the tip shows.
click DealButton
frames 30
capture docs/screenshots/portrait-table-tip.png
click DealButton
wait 1
capture docs/screenshots/portrait-table.png
