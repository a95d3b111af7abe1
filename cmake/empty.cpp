// Stands in for the sources of a library whose code has not landed yet.
