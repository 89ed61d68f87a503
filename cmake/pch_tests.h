#pragma once
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QtWidgets>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
