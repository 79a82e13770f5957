# command-line decoder tests
