// Writers of our own file formats live in this library.
