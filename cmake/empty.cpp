// Placeholder so that a folder without sources still makes an object library.
