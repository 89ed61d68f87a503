#pragma once

// A file in a subfolder that the written order does not name: the check must refuse it.
