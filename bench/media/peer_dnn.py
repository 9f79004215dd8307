#!/usr/bin/python3
"""The inference peer of media_bench, kept running so that neither Python's start nor the model's
load is timed: python3-opencv's cv2.dnn on the same model, backend and picture. The picture is
read once; each call is blobFromImage (bilinear stretch to the model's side, RGB from BGR, 0..1)
and forward of "activation_out". Each line "SIDE COUNT" on stdin runs COUNT calls and answers
the seconds per call.

    peer_dnn.py FIXTURES PICTURE.png
"""
import sys
import time

import cv2

fixtures, picture = sys.argv[1], sys.argv[2]
bgr = cv2.imread(picture, cv2.IMREAD_COLOR)
nets = {}


def net_for(side):
    if side not in nets:
        net = cv2.dnn.readNetFromONNX(f"{fixtures}/tiny_matting_{side}.onnx")
        net.setPreferableBackend(cv2.dnn.DNN_BACKEND_OPENCV)
        net.setPreferableTarget(cv2.dnn.DNN_TARGET_CPU)
        once(net, side)
        nets[side] = net
    return nets[side]


def once(net, side):
    net.setInput(cv2.dnn.blobFromImage(bgr, 1 / 255, (side, side), (0, 0, 0), True, False))
    return net.forward("activation_out")


print("ready", flush=True)
for line in sys.stdin:
    side, count = (int(x) for x in line.split())
    net = net_for(side)
    start = time.perf_counter()
    for _ in range(count):
        once(net, side)
    print((time.perf_counter() - start) / count, flush=True)
