// Holds the precompiled headers that the test suites of one set of
// libraries share.
