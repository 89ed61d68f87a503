#pragma once

// Stands in for the application state that the values below must not reach.
