// Balloon Pop: the word game of the game tab. Balloons carrying meanings float up; the child
// pops the one that means the English word shown at the top. The words come from the game's
// data file (the "data" parameter given by the host page, else "BallGameData.dll" next to the
// movie): user, book, volume, unit count, photo, "--", then per unit its number and
// "word*meaning" lines.
import flash.display.Sprite;
import flash.display.Shape;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.net.URLLoader;
import flash.net.URLLoaderDataFormat;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;
import flash.utils.ByteArray;

typedef Entry = {word:String, meaning:String};

class Balloon extends Sprite {
	public var entry:Entry;
	public var speed:Float;
	public var popped = false;

	public function new(entry:Entry, colour:Int, speed:Float) {
		super();
		this.entry = entry;
		this.speed = speed;
		var g = graphics;
		g.lineStyle(2, 0x8A6D00, 0.5);
		g.moveTo(0, 58);
		g.curveTo(8, 80, 0, 104);
		g.lineStyle(0, 0, 0);
		g.beginFill(colour);
		g.drawEllipse(-56, -58, 112, 120);
		g.endFill();
		g.beginFill(colour);
		g.moveTo(-8, 64);
		g.lineTo(8, 64);
		g.lineTo(0, 56);
		g.endFill();
		g.beginFill(0xFFFFFF, 0.45);
		g.drawEllipse(-36, -42, 24, 34);
		g.endFill();
		var label = Main.text(entry.meaning, 20, 0xFFFFFF, true);
		label.width = 104;
		label.x = -52;
		label.y = -label.height / 2;
		addChild(label);
		buttonMode = true;
		mouseChildren = false;
	}
}

class Main extends Sprite {
	static inline var W = 640;
	static inline var H = 480;
	static var COLOURS = [0xFF5A5F, 0x36A9E1, 0x6CC551, 0xFF9F1C, 0xA66CFF, 0xFF6FB5];

	var player = "";
	var book = "";
	var volume = "";
	var units:Array<Array<Entry>> = [];
	var unit = 0;
	var score = 0;
	var streak = 0;
	var target:Entry;
	var balloons:Array<Balloon> = [];
	var sparks:Array<Shape> = [];
	var wordField:TextField;
	var infoField:TextField;
	var scoreField:TextField;
	var cheerField:TextField;
	var cheerTime = 0;
	var layer:Sprite;

	static function main() {
		var root = flash.Lib.current;
		var stage = root.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		stage.align = flash.display.StageAlign.TOP_LEFT;
		// The sky fills the whole player; the game keeps its shape in the middle.
		var sky = new Shape();
		root.addChild(sky);
		var game = new Main();
		root.addChild(game);
		function fit(_) {
			var w = stage.stageWidth > 0 ? stage.stageWidth : W;
			var h = stage.stageHeight > 0 ? stage.stageHeight : H;
			sky.graphics.clear();
			sky.graphics.beginFill(0xBFE9FF);
			sky.graphics.drawRect(0, 0, w, h);
			sky.graphics.endFill();
			var scale = Math.min(w / W, h / H);
			game.scaleX = game.scaleY = scale;
			game.x = (w - W * scale) / 2;
			game.y = (h - H * scale) / 2;
		}
		stage.addEventListener(Event.RESIZE, fit);
		fit(null);
	}

	public static function text(value:String, size:Int, colour:Int, bold = false):TextField {
		var t = new TextField();
		var f = new TextFormat("_sans", size, colour, bold);
		f.align = TextFormatAlign.CENTER;
		t.defaultTextFormat = f;
		t.selectable = false;
		t.multiline = true;
		t.wordWrap = true;
		t.autoSize = TextFieldAutoSize.CENTER;
		t.text = value;
		return t;
	}

	function button(label:String, x:Float, y:Float, onClick:Void->Void):Sprite {
		var b = new Sprite();
		b.graphics.beginFill(0xFFFFFF);
		b.graphics.drawRoundRect(0, 0, 96, 36, 18, 18);
		b.graphics.endFill();
		var t = text(label, 16, 0x2496CF, true);
		t.width = 96;
		t.y = (36 - t.height) / 2;
		b.addChild(t);
		b.x = x;
		b.y = y;
		b.buttonMode = true;
		b.mouseChildren = false;
		b.addEventListener(MouseEvent.CLICK, function(_) onClick());
		addChild(b);
		return b;
	}

	public function new() {
		super();
		// The sky and the grass.
		graphics.beginFill(0xBFE9FF);
		graphics.drawRect(0, 0, W, H);
		graphics.endFill();
		graphics.beginFill(0xFFFFFF, 0.8);
		for (c in [[90, 120, 40], [130, 110, 52], [170, 124, 38], [470, 70, 36], [510, 60, 48], [550, 74, 34]])
			graphics.drawCircle(c[0], c[1], c[2]);
		graphics.endFill();
		graphics.beginFill(0x8ED36B);
		graphics.drawRect(0, H - 40, W, 40);
		graphics.endFill();
		layer = new Sprite();
		addChild(layer);
		// The bar at the top: the word to find, the unit, the score.
		var bar = new Shape();
		bar.graphics.beginFill(0x36A9E1);
		bar.graphics.drawRect(0, 0, W, 92);
		bar.graphics.endFill();
		addChild(bar);
		wordField = text("…", 40, 0xFFFFFF, true);
		wordField.width = 360;
		wordField.x = (W - 360) / 2;
		wordField.y = 6;
		addChild(wordField);
		var hint = text("点一点意思对的气球！", 15, 0xEAF7FD);
		hint.width = 360;
		hint.x = (W - 360) / 2;
		hint.y = 62;
		addChild(hint);
		infoField = text("", 15, 0xFFFFFF, true);
		infoField.width = 130;
		infoField.x = 8;
		infoField.y = 8;
		addChild(infoField);
		scoreField = text("0", 30, 0xFFE066, true);
		scoreField.width = 120;
		scoreField.x = W - 128;
		scoreField.y = 8;
		addChild(scoreField);
		cheerField = text("", 34, 0xFF5A5F, true);
		cheerField.width = W;
		cheerField.y = H / 2 - 30;
		addChild(cheerField);
		button("上一单元", 20, 50, function() changeUnit(-1));
		button("下一单元", W - 116, 50, function() changeUnit(1));
		addEventListener(Event.ENTER_FRAME, tick);
		loadData();
	}

	function loadData() {
		var params:Dynamic = flash.Lib.current.loaderInfo.parameters;
		if (params != null && Reflect.hasField(params, "data")) {
			parse(Std.string(Reflect.field(params, "data")));
			return;
		}
		var loader = new URLLoader();
		loader.dataFormat = URLLoaderDataFormat.BINARY;
		loader.addEventListener(Event.COMPLETE, function(_) {
			var bytes:ByteArray = loader.data;
			parse(bytes.readMultiByte(bytes.length, "gbk"));
		});
		loader.addEventListener("ioError", function(_) parse(""));
		loader.load(new URLRequest("BallGameData.dll"));
	}

	function parse(data:String) {
		var lines = data.split("\r\n").join("\n").split("\n");
		player = lines.length > 0 ? lines[0] : "";
		book = lines.length > 1 ? lines[1] : "";
		volume = lines.length > 2 ? lines[2] : "";
		units = [];
		var current:Array<Entry> = null;
		for (i in 6...lines.length) {
			var line = lines[i];
			var star = line.indexOf("*");
			if (star > 0) {
				if (current != null)
					current.push({word: line.substr(0, star), meaning: line.substr(star + 1)});
			} else if (line.length > 0) {
				current = [];
				units.push(current);
			}
		}
		unit = 0;
		while (unit < units.length && units[unit].length == 0)
			unit++;
		if (unit >= units.length) {
			wordField.text = "没有单词";
			infoField.text = volume;
			return;
		}
		nextRound();
	}

	function changeUnit(delta:Int) {
		if (units.length == 0)
			return;
		var u = unit;
		do {
			u = (u + delta + units.length) % units.length;
		} while (units[u].length == 0 && u != unit);
		unit = u;
		streak = 0;
		cheer("第" + (unit + 1) + "单元", 0x2496CF);
		nextRound();
	}

	function nextRound() {
		for (b in balloons)
			layer.removeChild(b);
		balloons = [];
		var words = units[unit];
		target = words[Std.random(words.length)];
		wordField.text = target.word;
		infoField.text = (player == "" ? "" : player + "\n") + "第" + (unit + 1) + "单元";
		// The right meaning and up to three others, from this unit first.
		var choices:Array<Entry> = [target];
		var pool = words.copy();
		for (u in units)
			if (u != words)
				pool = pool.concat(u);
		var tries = 0;
		while (choices.length < 4 && tries < 200) {
			tries++;
			var e = pool[Std.random(pool.length)];
			var taken = false;
			for (c in choices)
				if (c.meaning == e.meaning)
					taken = true;
			if (!taken)
				choices.push(e);
		}
		var slots = [0, 1, 2, 3];
		for (i in 0...choices.length) {
			var j = Std.random(slots.length);
			var slot = slots[j];
			slots.splice(j, 1);
			var b = new Balloon(choices[i], COLOURS[Std.random(COLOURS.length)], 0.8 + Math.random() * 0.7);
			b.x = 90 + slot * 153;
			b.y = H + 70 + Std.random(90);
			b.addEventListener(MouseEvent.CLICK, function(_) pop(b));
			layer.addChild(b);
			balloons.push(b);
		}
	}

	function pop(b:Balloon) {
		if (b.popped)
			return;
		if (b.entry.meaning == target.meaning) {
			b.popped = true;
			streak++;
			score += 10 + (streak > 2 ? 5 : 0);
			scoreField.text = Std.string(score);
			burst(b.x, b.y);
			var cheers = ["太棒了！", "真厉害！", "答对啦！", "Great!", "Super!"];
			cheer(cheers[Std.random(cheers.length)], 0xFF5A5F);
			layer.removeChild(b);
			balloons.remove(b);
			haxe.Timer.delay(nextRound, 700);
		} else {
			streak = 0;
			b.alpha = 0.35;
			b.popped = true;
			cheer("再想想～", 0x7A8699);
		}
	}

	function burst(x:Float, y:Float) {
		for (i in 0...14) {
			var s = new Shape();
			s.graphics.beginFill(COLOURS[i % COLOURS.length]);
			s.graphics.drawCircle(0, 0, 4 + Std.random(5));
			s.graphics.endFill();
			s.x = x;
			s.y = y;
			s.rotation = i * 360 / 14;
			addChild(s);
			sparks.push(s);
		}
	}

	function cheer(message:String, colour:Int) {
		var f = cheerField.defaultTextFormat;
		f.color = colour;
		cheerField.defaultTextFormat = f;
		cheerField.text = message;
		cheerTime = 40;
	}

	function tick(_) {
		var escaped = false;
		for (b in balloons) {
			b.y -= b.speed * 2;
			b.x += Math.sin((b.y + b.speed * 100) / 40) * 0.6;
			if (b.y < 40 && !b.popped && b.entry.meaning == target.meaning)
				escaped = true;
		}
		if (escaped) {
			streak = 0;
			cheer("飞走啦，再来！", 0x7A8699);
			nextRound();
		}
		for (s in sparks.copy()) {
			var a = s.rotation * Math.PI / 180;
			s.x += Math.cos(a) * 5;
			s.y += Math.sin(a) * 5;
			s.alpha -= 0.04;
			if (s.alpha <= 0) {
				removeChild(s);
				sparks.remove(s);
			}
		}
		if (cheerTime > 0 && --cheerTime == 0)
			cheerField.text = "";
	}
}
