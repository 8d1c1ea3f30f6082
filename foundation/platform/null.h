#pragma once
// The program-wide empty functions that fill empty slots and "null" rows of
// function tables. One instantiation per signature, so a table slot can be
// compared against &null_Proc<Args...> to tell that it is empty.

template <class... A> void null_Proc(A...) {}

template <class... A> int null_ReturnZero(A...) { return 0; }
