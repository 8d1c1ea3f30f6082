#pragma once
// The AI tables as a mission starts them.

// Clears the AI tables (mission start, after the objects are loaded).
void ai_Init();
