# A practice hand in the window, for the peak memory figure: the table's cards,
# a deal, the trainer tip's small cards, the draw.
seed 7
start
frames 5
click CloseButton
click LoadPracticeGame
frames 60
click DealButton
frames 120
click DealButton
frames 120
click DealButton
frames 120
