#pragma once
// Shared between the AI core's own files.

// Empties the profile table (ai_Init).
void ai_ClearProfiles();
