# The demo screen end to end: clicks, a blocked button, the popup, the wheel,
# focus, the log and local storage.
clock 2026-03-31T10:15:30
seed 7
service wheel sector 2
storage memory
start Demo
frames 2
click CountUp
click CountUp
expect CountText "Clicks: 2"
try click Disabled
try click PopupOK
click ShowPopup
text PopupMessage
click PopupOK
click SpinButton
try click SpinButton
wait 4.5
text WinText
click SoundToggle
focus lost
log
sounds
prefs
text TimeText
