darn
heck
blast
