# The README's pictures of the main menu, the table, the trainer tip and the preferences, from
# the repository's top folder, in the window on the dummy video driver:
#   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/app/game/vantorel --script scripts/screenshots.vs
seed 7
start
frames 5
click CloseButton
frames 30
capture docs/screenshots/main-menu.png
click LoadPrefences
frames 30
capture docs/screenshots/preferences.png
click BackButton
frames 5
click LoadPracticeGame
frames 30
click DealButton
frames 60
capture docs/screenshots/table.png
click DealButton
frames 30
capture docs/screenshots/table-tip.png
