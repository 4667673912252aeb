// The leak checker told what the libraries of the live desktop keep for the life of the process.
#include "tests/support/fontconfig_suppression.h"
