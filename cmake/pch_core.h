#pragma once
#include <QtCore/QtCore>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
