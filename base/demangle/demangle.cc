// Decoder of mangled package paths.
