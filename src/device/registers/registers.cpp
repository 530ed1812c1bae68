// Placeholder until the register model lands.
