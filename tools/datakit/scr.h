#pragma once
// Assembler of music scripts: a readable source into a compiled "SCR0"
// program. One instruction or directive a line, ';' starts a comment, commas
// or blanks separate operands, "name:" labels a place in the code.
//
//   .import NAME            a host function (also added by its first "host")
//   .entry NAME             starts an entry (up to 15 characters)
//   .globals N  .locals N   sizes in bytes of the entry's data areas
//   .params N               where "args" puts its words in the locals
//   .var NAME OFF           a name for a global byte offset (.local for the locals)
//   .const NAME "text"      a constant-table entry: the text's address
//   .state LABEL            the next state (numbered from 0) starts at LABEL
//   .start LABEL            the start state (one of the states)
//   .bytes B...             raw bytes into the code
//
// Instructions (opcode): nop 0, push V (1 for 0..255, else 2), pushw V 2,
// ldg 3, ldl 4, leag 5, leal 6, const NAME 7, stg 8, stl 9, copyg OFF N 10,
// copyl 11, self 12, clear 15, add 16, sub 17, mul 18, div 19, mod 20, land 21,
// lor 22, and 23, or 24, xor 25, neg 26, inv 27, shl 28, shr 29, lnot 30,
// eq 32, ne 33, ge 34, le 35, gt 36, lt 37, incg 40, decg 41, incl 42,
// decl 43, jmp L 48, jz L 49, jnz L 50, native N 51, call L 52,
// switch CASE, ... 53 (a case is a label to jump to, "-" for nothing, or
// {instruction}), args N 56, ret 57, yield 58, state LABEL 59, track N (62,
// or 61 above 255), track16 N 61, restart 63, host NAME 64.
#include <cstdint>
#include <string>
#include <vector>

// The program; empty with "line N: what" in *error on a fault.
std::vector<uint8_t> dkscr_Assemble(const std::string& source, std::string* error);
