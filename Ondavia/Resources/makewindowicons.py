#!/usr/bin/env python3
# Draws the main window's own small pictures (simple shapes) as PNG and ICO.
import struct, zlib, math, os, sys
# Usage: makewindowicons.py <icons folder> <frames folder>; then
#   ffmpeg -framerate 10 -i <frames>/busy%d.png -vf "split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse" -loop 0 <icons>/busy.gif
out = sys.argv[1]
frames = sys.argv[2] if len(sys.argv) > 2 else out
def png(w, h, px):
    raw = b''.join(b'\x00' + b''.join(bytes(px[y*w+x]) for x in range(w)) for y in range(h))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t+d) & 0xffffffff)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
def ico(w, h, px):
    rows = []
    for y in range(h-1, -1, -1):
        rows.append(b''.join(bytes((p[2], p[1], p[0], p[3])) for p in px[y*w:(y+1)*w]))
    mask_row = ((w + 31)//32)*4
    data = struct.pack('<IiiHHIIiiII', 40, w, h*2, 1, 32, 0, 0, 0, 0, 0, 0) + b''.join(rows) + b'\x00'*(mask_row*h)
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(data), 22) + data
def canvas(n): return [(0,0,0,0)]*(n*n)
def draw(n, fn):
    px = canvas(n)
    for y in range(n):
        for x in range(n):
            c = fn((x+0.5)/n, (y+0.5)/n)
            if c: px[y*n+x] = c
    return px
def circle(cx, cy, r): return lambda x, y: (x-cx)**2 + (y-cy)**2 <= r*r
def rect(x0, y0, x1, y1): return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1
def tri(ax, ay, bx, by, cx, cy):
    def f(x, y):
        d1 = (x-bx)*(ay-by)-(ax-bx)*(y-by); d2 = (x-cx)*(by-cy)-(bx-cx)*(y-cy); d3 = (x-ax)*(cy-ay)-(cx-ax)*(y-ay)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))
    return f
def layers(*ls):
    def f(x, y):
        c = None
        for shape, col in ls:
            if shape(x, y): c = col
        return c
    return f
BLUE=(40,100,200,255); WHITE=(255,255,255,255); RED=(210,40,40,255); GREEN=(40,160,60,255)
YELLOW=(240,200,30,255); GREY=(110,110,110,255); DARK=(50,50,50,255); ORANGE=(240,130,20,255); PURPLE=(130,60,170,255)
plus = lambda x, y: rect(0.42,0.2,0.58,0.8)(x,y) or rect(0.2,0.42,0.8,0.58)(x,y)
star = lambda x, y: tri(0.5,0.05,0.2,0.9,0.8,0.9)(x,y) or tri(0.05,0.35,0.95,0.35,0.5,0.75)(x,y)
ring = lambda x, y: circle(0.5,0.5,0.45)(x,y) and not circle(0.5,0.5,0.3)(x,y)
shapes = {
 'Info.ico': layers((circle(.5,.5,.46),BLUE),(rect(.44,.42,.56,.8),WHITE),(circle(.5,.27,.07),WHITE)),
 'Network.ico': layers((circle(.5,.5,.46),GREEN),(rect(.1,.47,.9,.53),WHITE),(rect(.47,.1,.53,.9),WHITE)),
 'Add_Favorite.png': layers((star,YELLOW),(plus,GREEN)),
 'spectrum_bars.ico': layers((rect(.1,.6,.25,.95),GREEN),(rect(.32,.3,.47,.95),YELLOW),(rect(.54,.45,.69,.95),ORANGE),(rect(.76,.15,.91,.95),RED)),
 'TrayIcon1_Play.ico': layers((circle(.5,.5,.46),BLUE),(tri(.38,.25,.38,.75,.75,.5),WHITE)),
 'presets.ico': layers((rect(.1,.15,.9,.85),GREY),(rect(.2,.3,.8,.4),WHITE),(rect(.2,.5,.8,.6),WHITE),(rect(.2,.7,.6,.78),WHITE)),
 'Lyrics.ico': layers((rect(.15,.08,.85,.92),WHITE),(rect(.25,.25,.75,.3),DARK),(rect(.25,.45,.75,.5),DARK),(rect(.25,.65,.6,.7),DARK)),
 'new_stations.png': layers((rect(.1,.35,.9,.9),GREY),(circle(.35,.62,.15),WHITE),(rect(.1,.1,.15,.35),DARK),(plus,GREEN)),
 'Database.ico': layers((rect(.15,.2,.85,.85),ORANGE),(circle(.5,.2,.35),YELLOW)),
 'Stop_All.png': layers((rect(.15,.15,.85,.85),RED),(rect(.3,.3,.7,.7),WHITE)),
 'search.png': layers((ring,DARK),(lambda x,y: abs((x-y))<0.08 and x>0.62,DARK)),
 'Settings.png': layers((circle(.5,.5,.46),GREY),(circle(.5,.5,.18),WHITE)),
 'Add_Bookmark.png': layers((tri(.2,.05,.8,.05,.5,.5),BLUE),(rect(.2,.05,.8,.6),BLUE),(plus,GREEN)),
 'Globe.ico': layers((circle(.5,.5,.46),BLUE),(lambda x,y: circle(.5,.5,.46)(x,y) and (abs(x-.5)<.05 or abs(y-.5)<.05 or abs((x-.5)**2/.04+(y-.5)**2/.2-1)<.15),WHITE)),
 'Cube.ico': layers((rect(.15,.3,.65,.85),PURPLE),(tri(.15,.3,.35,.12,.85,.12),(170,110,210,255)),(tri(.15,.3,.65,.3,.85,.12),(170,110,210,255)),(tri(.65,.3,.85,.12,.85,.7),(90,30,130,255)),(tri(.65,.3,.65,.85,.85,.7),(90,30,130,255))),
 'share.png': layers((circle(.25,.5,.14),GREEN),(circle(.75,.22,.14),GREEN),(circle(.75,.78,.14),GREEN),(lambda x,y: abs((y-.5)+0.56*(x-.25))<.05 and .25<x<.75,GREEN),(lambda x,y: abs((y-.5)-0.56*(x-.25))<.05 and .25<x<.75,GREEN)),
 'Information.png': layers((circle(.5,.5,.46),GREEN),(rect(.44,.42,.56,.8),WHITE),(circle(.5,.27,.07),WHITE)),
 'pause.png': layers((rect(.25,.2,.42,.8),DARK),(rect(.58,.2,.75,.8),DARK)),
 'Equalizer.ico': layers((rect(.15,.1,.25,.9),GREY),(rect(.45,.1,.55,.9),GREY),(rect(.75,.1,.85,.9),GREY),(rect(.08,.55,.32,.68),BLUE),(rect(.38,.25,.62,.38),BLUE),(rect(.68,.65,.92,.78),BLUE)),
 'Tree.ico': layers((rect(.1,.1,.4,.3),GREEN),(rect(.2,.3,.26,.85),DARK),(rect(.26,.5,.55,.56),DARK),(rect(.26,.79,.55,.85),DARK),(rect(.55,.42,.9,.64),BLUE),(rect(.55,.71,.9,.93),BLUE)),
 'edit_presets.ico': layers((rect(.1,.15,.9,.85),GREY),(rect(.2,.3,.8,.4),WHITE),(lambda x,y: abs(x+y-1.25)<.08 and .45<x<.95,ORANGE)),
}
os.makedirs(out, exist_ok=True)
for name, fn in shapes.items():
    n = 32 if name.endswith('.ico') else 16
    px = draw(n, fn)
    data = ico(n, n, px) if name.endswith('.ico') else png(n, n, px)
    open(os.path.join(out, name), 'wb').write(data)
# no-cover picture: a grey record on light ground, 120 x 120
n = 120
px = draw(n, layers((rect(0,0,1,1),(235,235,235,255)),(circle(.5,.5,.42),(60,60,60,255)),(circle(.5,.5,.12),(200,200,200,255)),(circle(.5,.5,.03),(235,235,235,255))))
open(os.path.join(out, 'nocover.png'), 'wb').write(png(n, n, px))
# busy animation frames: a dot running round a ring
for i in range(8):
    a = i * math.pi / 4
    px = draw(32, layers((ring, (200,200,200,255)), (circle(.5+.37*math.cos(a), .5+.37*math.sin(a), .1), BLUE)))
    open(os.path.join(frames, 'busy%d.png' % i), 'wb').write(png(32, 32, px))
