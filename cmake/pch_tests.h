#pragma once
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
