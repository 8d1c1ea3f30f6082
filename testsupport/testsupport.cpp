// Shared fixtures and stand-ins for tests live in this library.
